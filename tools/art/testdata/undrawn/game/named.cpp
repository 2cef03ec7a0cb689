// A name in the code counts as much as one in the data.
const char* const k_named = "images/named_in_code.png";
