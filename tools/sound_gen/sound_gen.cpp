// The sound toolkit's program. It reads the sound table (assets/data/sounds_def.json) and the
// recipes beside it (assets/data/sound_recipes.json), and
//
//   sound_gen make  ASSETS OUT_DIR BATCH COUNT   renders the files of one batch of the rows
//   sound_gen check ASSETS OUT_DIR [SHEET_DIR]    checks the table, the recipes and the files,
//                                                 and draws a contact sheet of spectrograms
//
// Every file is OUT_DIR/sfx/<folder><stem>.ogg, as the table names it. A file is rendered again
// only when its recipe or this program changed (a signature beside it says which made it).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/sound_gen/families.hpp"
#include "tools/sound_gen/loudness.hpp"

namespace sound_gen {

namespace {
// Both globals stay empty until make() fills them, before it renders its first row. The check and
// figures modes leave them unset.
std::filesystem::path g_midi_dir;
std::string g_soundfont;
}  // namespace

std::string soundfont_path() { return g_soundfont; }
const std::filesystem::path& midi_out_dir() { return g_midi_dir; }

namespace {

using Json = nlohmann::json;

// Lengths are in seconds. load() passes all three values itself and repeats these defaults as its
// JSON fallbacks, so a changed default must be changed in both places.
struct Class {
  double lufs = -20, min = 0.05, max = 3;
};

struct Row {
  Recipe recipe;
  std::string cls;
  std::string same_as;  // a file this one may equal sample for sample
  // The recipe's whole JSON entry as text. The library keeps object keys sorted, so reordering or
  // reindenting the recipes file changes nothing here, while a changed value or an added field
  // does.
  std::string signature;
};

struct Tables {
  std::map<std::string, Class> classes;
  std::map<std::string, std::string> family_class;
  // Holds only recipes that passed every test in load(). Later code relies on this when it looks
  // up a row's class with at() or uses find_family() without a null test.
  std::map<std::string, Row> rows;                 // by file key
  // Several names may lead to one key, and so share one file.
  std::map<std::string, std::string> name_to_key;  // every name of the sound table
  // make() refuses to render if anything is in here; check() goes on and adds its own findings.
  std::vector<std::string> errors;
};

// Searches the voice, effect and music families in that order and takes the first match. The
// result points into those maps; null means no such family, which load() reports before any recipe
// can use it.
const Family* find_family(const std::string& f) {
  for (const auto* m : {&voice_families(), &effect_families(), &music_families()}) {
    auto it = m->find(f);
    if (it != m->end()) return &it->second;
  }
  return nullptr;
}

// A missing file ends up in the catch as well, since parsing an empty stream throws. The error
// names the path, and the empty object lets the caller go on to read the other file.
Json read_json(const std::filesystem::path& p, std::vector<std::string>& errors) {
  std::ifstream in(p);
  try {
    return Json::parse(in);
  } catch (const std::exception& e) {
    errors.push_back(p.string() + ": " + e.what());
    return Json::object();
  }
}

Tables load(const std::filesystem::path& assets) {
  Tables t;
  const Json table = read_json(assets / "data" / "sounds_def.json", t.errors);
  const Json rec = read_json(assets / "data" / "sound_recipes.json", t.errors);
  // With one of the two files unreadable, the tests below would only bury the real cause under
  // errors about every sound.
  if (!t.errors.empty()) return t;
  // These copies must be named variables: items() refers to the object it walks, so calling it on
  // the temporary that value() returns would leave the loops below reading a dead object.
  const Json classes = rec.value("classes", Json::object()), families = rec.value("families", Json::object()),
             recipes = rec.value("recipes", Json::object()), sounds = table.value("sounds", Json::object());
  for (const auto& [name, c] : classes.items())
    t.classes[name] = Class{c.value("lufs", -20.0), c.value("min", 0.05), c.value("max", 3.0)};
  // The order matters: families are tested against the classes just read, and recipes against the
  // families accepted here. A refused family therefore also makes each of its recipes report "no
  // known family".
  for (const auto& [fam, cls] : families.items()) {
    if (!cls.is_string() || !t.classes.count(cls.get<std::string>())) t.errors.push_back("family " + fam + ": unknown class");
    else if (!find_family(fam)) t.errors.push_back("family " + fam + ": the toolkit has no such family");
    else t.family_class[fam] = cls.get<std::string>();
  }
  for (const auto& [key, r] : recipes.items()) {
    // Only records the reason; each use is followed by a continue, so a refused recipe never
    // reaches t.rows.
    auto bad = [&](const std::string& why) { t.errors.push_back("recipe " + key + ": " + why); };
    if (!r.is_object()) { bad("not an object"); continue; }
    Row row;
    Recipe& x = row.recipe;
    x.key = key;
    const auto fam = r.find("family");
    if (fam == r.end() || !fam->is_string() || !t.family_class.count(fam->get<std::string>())) { bad("no known family"); continue; }
    x.family = fam->get<std::string>();
    const auto len = r.find("length"), pitch = r.find("pitch"), seed = r.find("seed");
    // The parser stores a whole number without a sign as unsigned, so a seed of 7 passes while -7
    // and 7.0 are refused.
    if (len == r.end() || !len->is_number() || pitch == r.end() || !pitch->is_number() || seed == r.end() || !seed->is_number_unsigned()) {
      bad("needs a numeric length and pitch and an unsigned seed");
      continue;
    }
    x.length = len->get<double>();
    x.pitch = pitch->get<double>();
    x.seed = seed->get<std::uint64_t>();
    x.style = r.value("style", std::string());
    // A recipe without a style gets through only if its family lists the empty style among its
    // own.
    if (!find_family(x.family)->styles.count(x.style)) {
      bad(x.style.empty() ? "family " + x.family + " needs a style" : "family " + x.family + " has no style " + x.style);
      continue;
    }
    x.loop = r.value("loop", false);
    // A recipe may name its own class in place of its family's. Only such an override can fail the
    // next test, since the families' classes were tested above.
    row.cls = r.value("class", t.family_class[x.family]);
    row.same_as = r.value("same_as", std::string());
    if (!t.classes.count(row.cls)) { bad("unknown class " + row.cls); continue; }
    const Class& c = t.classes[row.cls];
    // Both ends of the range count as inside: a class from 0.05 to 3 accepts a length of exactly
    // 3.
    if (!(x.pitch > 0) || !(x.length >= c.min && x.length <= c.max)) { bad("pitch must be above 0 and length within its class's range"); continue; }
    row.signature = r.dump();
    t.rows[key] = row;
  }
  // The folder has to bring its own slash, as the two parts are simply joined: folder "a/" and
  // stem "b" give the key "a/b". Without a stem the sound's name serves as one.
  for (const auto& [name, s] : sounds.items())
    t.name_to_key[name] = s.value("folder", std::string()) + s.value("stem", name);
  if (table.contains("button_sound")) {
    const Json& b = table["button_sound"];
    t.name_to_key["button_sound"] = b.value("folder", std::string()) + b.value("stem", std::string("snd_generic"));
  }
  // Only this direction is tested. A recipe that no name uses stays in t.rows, so make() renders
  // it, but check() never looks at its file.
  for (const auto& [name, key] : t.name_to_key)
    if (!t.rows.count(key)) t.errors.push_back("sound " + name + ": no recipe for its file " + key);
  return t;
}

// The ending is added as text because replacing an extension would cut a stem that contains a dot.
std::filesystem::path file_of(const std::filesystem::path& out, const std::string& key) { return out / "sfx" / (key + ".ogg"); }

// What identifies this program: a hash of its own executable, so a changed toolkit renders again.
std::string tool_id() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  char buf[65536];
  // The last read usually fails for want of a full buffer yet still delivers bytes, hence the
  // gcount() test. A program of 100000 bytes comes as 65536 and then 34464, and the loop stops
  // after hashing the second block.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    // Without the cast, a platform with signed char would widen bytes from 128 up to negative
    // numbers and flip the hash's upper bits.
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ std::uint8_t(buf[i])) * 1099511628211ull;
    if (!in) break;
  }
  return std::to_string(h);
}

// A file that can't be opened reads as an empty string, which never equals a signature, as those
// contain line breaks.
std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Brings one row's file up to date and returns false if it could not be made or written. The
// signature is written last, so after a recipe change a render that stops on an error is tried
// again next time.
bool render_row(const Tables& t, const Row& row, const std::filesystem::path& out, const std::string& tool) {
  const auto file = file_of(out, row.recipe.key);
  const auto sig_file = out / "sfx" / ".made" / (row.recipe.key + ".sig");
  const std::string sig = tool + "\n" + row.signature + "\n";
  std::error_code ec;
  // Both tests are needed: a deleted sound is rendered again even though its signature still
  // matches.
  if (std::filesystem::exists(file, ec) && read_text(sig_file) == sig) return true;
  // Keys may contain folders, so the sound and its signature each need their own directory tree.
  // An error here is not looked at; it shows up when the sound is written.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::create_directories(sig_file.parent_path(), ec);
  Sound s;
  try {
    // A family may throw. The error is reported for this row alone, and the batch goes on with the
    // others.
    s = find_family(row.recipe.family)->make(row.recipe);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sound_gen: %s: %s\n", row.recipe.key.c_str(), e.what());
    return false;
  }
  const Class& c = t.classes.at(row.cls);
  // Vorbis may lift a peak a little: what was written is read back and lowered if it must be.
  normalize(s, c.lufs, kPeakCeilingDb - 0.5);
  std::string error;
  // At most three writes. If the file reads back 0.1 dB above the ceiling, the samples are lowered
  // by 0.4 dB (a factor of about 0.955) to aim 0.3 dB below it, and written again. A peak at least
  // 0.05 dB under the ceiling ends the loop.
  for (int round = 0; round < 3; ++round) {
    if (!write_ogg(file, s, error)) {
      std::fprintf(stderr, "sound_gen: %s\n", error.c_str());
      return false;
    }
    Sound back;
    if (!read_sound(file, back)) break;
    const double p = peak_db(back);
    if (p <= kPeakCeilingDb - 0.05) break;
    scale(s, std::pow(10.0, (kPeakCeilingDb - 0.3 - p) / 20));
  }
  std::ofstream(sig_file) << sig;
  return true;
}

int make(const std::filesystem::path& assets, const std::filesystem::path& out, int batch, int count) {
  Tables t = load(assets);
  for (const auto& e : t.errors) std::fprintf(stderr, "sound_gen: %s\n", e.c_str());
  if (!t.errors.empty()) return 1;
  // These must be set before the first render_row(), because soundfont_path() and midi_out_dir()
  // hand them to whatever asks during a render.
  g_soundfont = TOLVY_SOUNDFONT;
  g_midi_dir = out / "sfx" / ".midi";
  // A row's batch follows from its name alone, so batches that read the table at different
  // moments still share the rows out the same way.
  const std::string tool = tool_id();
  bool ok = true;
  for (const auto& [key, row] : t.rows) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    // Batches count from 0: with a count of 4 the remainders 0 to 3 share out all rows, each
    // exactly once, and any other batch number renders nothing. render_row() stands before "&& ok"
    // so that one failure doesn't skip the remaining rows.
    if (int(h % std::uint64_t(count)) == batch) ok = render_row(t, row, out, tool) && ok;
  }
  return ok ? 0 : 1;
}

// ---- the validator ----
// The power spectrum of a sound (its channels mixed), averaged over Hann-windowed frames of
// 4096 samples: bin k is k * kRate / 4096 Hz.
std::vector<double> power_spectrum(const Sound& s) {
  // Must be a power of two for the FFT below, and must match the 4096 in share_below(), which
  // turns bins back into hertz.
  constexpr std::size_t N = 4096;
  const std::size_t ch = std::size_t(s.channels), n = s.frames();
  // A sound shorter than one frame is padded with zeros to fill one. The powers of the frames are
  // added up and not divided by their number, which is enough for the ratios taken from them.
  std::vector<double> mono(std::max(n, N), 0.0), power(N / 2 + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < ch; ++c) mono[i] += s.samples[i * ch + c] / double(ch);
  std::vector<double> re(N), im(N);
  // Frames overlap by half, so that what one window fades out the next one carries. Samples after
  // the last whole frame are left out: of 10000, the frames at 0, 2048 and 4096 cover the first
  // 8192.
  for (std::size_t at = 0; at + N <= mono.size(); at += N / 2) {
    for (std::size_t i = 0; i < N; ++i) {
      re[i] = mono[at + i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / N));
      im[i] = 0;
    }
    // Puts the input in bit-reversed order, as the passes below need. j counts like i but carries
    // from the top bit down: i = 1, 2, 3 give j = 2048, 1024, 3072. Swapping only when i < j keeps
    // a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < N; ++i) {  // radix-2 FFT in place
      std::size_t bit = N >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
    }
    // Each pass joins pairs of finished transforms of half the length, from 2 up to 4096.
    for (std::size_t len = 2; len <= N; len <<= 1) {
      const double ang = -2 * kPi / double(len);
      for (std::size_t i = 0; i < N; i += len)
        for (std::size_t k = 0; k < len / 2; ++k) {
          const double wr = std::cos(ang * double(k)), wi = std::sin(ang * double(k));
          const double xr = re[i + k + len / 2] * wr - im[i + k + len / 2] * wi, xi = re[i + k + len / 2] * wi + im[i + k + len / 2] * wr;
          // The upper half is written first, since it needs the lower values before the two lines
          // below change them.
          re[i + k + len / 2] = re[i + k] - xr;
          im[i + k + len / 2] = im[i + k] - xi;
          re[i + k] += xr;
          im[i + k] += xi;
        }
    }
    // The input is real, so the bins above N / 2 mirror these and add nothing new.
    for (std::size_t k = 0; k <= N / 2; ++k) power[k] += re[k] * re[k] + im[k] * im[k];
  }
  return power;
}

// The share of a sound's energy below `hz` (0 to 1).
double share_below(const std::vector<double>& power, double hz) {
  double below = 0, all = 0;
  // Starts at bin 1 to keep a constant offset out of the shares. At a rate of 48000, for example,
  // bins lie about 11.7 Hz apart, so "below 80 Hz" would take in bins 1 to 6.
  for (std::size_t k = 1; k < power.size(); ++k) {
    all += power[k];
    if (double(k) * kRate / 4096.0 < hz) below += power[k];
  }
  return all > 0 ? below / all : 0;
}

// How much of a sound's end is silent (more than 50 dB under its peak), in seconds.
double silent_tail(const Sound& s) {
  float peak = 0;
  for (float v : s.samples) peak = std::max(peak, std::abs(v));
  // 0.00316 is 50 dB down as a factor: a peak of 0.5 puts the limit at 0.00158. In a wholly silent
  // sound the limit is 0 and every sample counts as tail.
  const float floor = peak * 0.00316f;
  std::size_t last = s.samples.size();
  while (last > 0 && std::abs(s.samples[last - 1]) <= floor) --last;
  return double(s.samples.size() - last) / double(s.channels) / kRate;
}

// Takes its own copy because it sorts. An even count gives the mean of the middle two: 0.1, 0.2,
// 0.3, 0.4 gives 0.25. Empty input gives 0, so callers test for that themselves.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

bool starts_with_any(const std::string& name, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes)
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

// Works on the decoded samples' bits, not on the file's bytes, so two files match when they sound
// the same whatever their headers hold. The channel count does not enter the hash.
std::uint64_t hash_samples(const Sound& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (float v : s.samples) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

// A loop joins when its last sample leads to its first no further than neighbouring samples do
// near its ends.
bool loop_joins(const Sound& s, double& jump, double& step) {
  // Needs at least one frame, which check() makes sure of. Both results are the largest over all
  // channels, the steps taken from the first and last 50 ms: an end at 0.10 and a start at 0.12
  // join if neighbours there differ by 0.02 or more.
  const std::size_t ch = std::size_t(s.channels), n = s.frames(), edge = std::min<std::size_t>(n / 2, frames(0.05));
  jump = step = 0;
  for (std::size_t c = 0; c < ch; ++c) {
    auto at = [&](std::size_t i) { return double(s.samples[i * ch + c]); };
    jump = std::max(jump, std::abs(at(n - 1) - at(0)));
    for (std::size_t i = 0; i + 1 < edge; ++i) step = std::max({step, std::abs(at(i + 1) - at(i)), std::abs(at(n - 1 - i) - at(n - 2 - i))});
  }
  return jump <= step + 1e-6;
}

// A loop's level across its seam, played twice over: the quietest 20 ms around the join and
// through the crossfade at its start (the first quarter of the loop, at most a second), and
// the level that a tenth of the rest stays under. A seam that cancels or fades the sound
// there is heard once a loop as a drop.
void seam_levels(const Sound& s, double& at_seam, double& quiet) {
  const std::size_t ch = std::size_t(s.channels), n = s.frames(), win = frames(0.02), hop = frames(0.01);
  at_seam = quiet = 0;
  // A loop under 80 ms is too short to judge. Both levels stay 0, which check() does not count as
  // a drop.
  if (n < 4 * win) return;
  auto mono = [&](std::size_t i) {
    double v = 0;
    for (std::size_t c = 0; c < ch; ++c) v += s.samples[(i % n) * ch + c];
    return v / double(ch);
  };
  // An 8 s loop gets a fade of 1 s, a 2 s loop one of 0.5 s. The lead widens the seam region by 50
  // ms on both sides.
  const std::size_t fade = frames(std::min(1.0, s.seconds() * 0.25)), lead = frames(0.05);
  std::vector<double> seam, rest;
  // Windows that start anywhere in the loop, the last ones running on into its start.
  for (std::size_t at = 0; at < n; at += hop) {
    double e = 0;
    for (std::size_t i = 0; i < win; ++i) e += mono(at + i) * mono(at + i);
    const double rms = std::sqrt(e / double(win));
    // The middle of the window decides its group. In the 8 s loop, middles before 1.05 s or from
    // 7.95 s on belong to the seam, the others to the rest.
    const std::size_t mid = (at + win / 2) % n;
    (mid < fade + lead || mid + lead >= n ? seam : rest).push_back(rms);
  }
  // In loops under roughly 0.13 s the seam region covers everything, so there is no rest to
  // compare with and both levels stay 0.
  if (seam.empty() || rest.empty()) return;
  at_seam = *std::min_element(seam.begin(), seam.end());
  std::sort(rest.begin(), rest.end());
  quiet = rest[rest.size() / 10];
}

// What a listener hears, in figures: barks and words carry the brightness of a voice, growls
// their low throat, engines are heard on a small speaker, and no effect ends in a long silence.
void figures(const Tables& t, const std::filesystem::path& out, std::vector<std::string>& errors) {
  std::map<std::string, std::vector<double>> spectra;
  std::map<std::string, double> tails;
  // Reads and analyses each file once, however many names share it. It also fills tails, so
  // tails[key] holds a figure only after this has run for the key. The returned reference stays
  // good because a map's entries don't move when others are added.
  auto spectrum = [&](const std::string& key) -> const std::vector<double>& {
    auto it = spectra.find(key);
    if (it != spectra.end()) return it->second;
    Sound s;
    if (!read_sound(file_of(out, key), s)) s = Sound{};
    tails[key] = silent_tail(s);
    return spectra[key] = power_spectrum(s);
  };
  std::vector<double> barks, words;
  char line[256];
  // Goes by name because the prefixes below belong to names; a file shared by two barks counts
  // twice in the median.
  for (const auto& [name, key] : t.name_to_key) {
    auto row = t.rows.find(key);
    if (row == t.rows.end()) continue;
    const Recipe& r = row->second.recipe;
    spectrum(key);
    if (starts_with_any(name, {"bark_", "angry_bark_", "hungry_bark_"})) barks.push_back(1 - share_below(spectrum(key), 1000));
    if (starts_with_any(name, {"talk_", "bored_talk_", "ex_"})) words.push_back(1 - share_below(spectrum(key), 1000));
    if (r.family == "growl" && share_below(spectrum(key), 400) < 0.2) {
      std::snprintf(line, sizeof line, "%s: a growl with %.0f %% of its energy below 400 Hz (at least 20 %%)", name.c_str(), 100 * share_below(spectrum(key), 400));
      errors.push_back(line);
    }
    if (r.family == "engine" && share_below(spectrum(key), 80) > 0.3) {
      std::snprintf(line, sizeof line, "%s: an engine with %.0f %% of its energy below 80 Hz (at most 30 %%)", name.c_str(), 100 * share_below(spectrum(key), 80));
      errors.push_back(line);
    }
    // The silence allowed is 0.3 s or 30 % of the recipe's length, whichever is more: 0.3 s for a
    // 0.8 s sound, 0.6 s for one of 2 s. Loops, music and sounds up to 0.6 s are exempt.
    if (!r.loop && r.family != "music" && r.length > 0.6 && tails[key] > std::max(0.3, 0.3 * r.length)) {
      std::snprintf(line, sizeof line, "%s: ends in %.2f s of silence", name.c_str(), tails[key]);
      errors.push_back(line);
    }
  }
  const double bark_share = median(barks), word_share = median(words);
  if (!barks.empty() && !words.empty())
    std::printf("sound check: the median bark has %.0f %% of its energy above 1 kHz, the median word %.0f %%\n", 100 * bark_share, 100 * word_share);
  if (!barks.empty() && bark_share < 0.2) errors.push_back("the barks are dull: their median share of energy above 1 kHz is under 20 %");
  if (!words.empty() && word_share < 0.15) errors.push_back("the words are dull: their median share of energy above 1 kHz is under 15 %");
}

// Unlike make(), this goes on after errors in the tables, so one run lists as many problems as it
// can find.
int check(const std::filesystem::path& assets, const std::filesystem::path& out, const std::filesystem::path& sheet) {
  Tables t = load(assets);
  std::vector<std::string>& errors = t.errors;
  std::map<std::uint64_t, std::string> by_hash;
  std::map<std::string, std::string> family_example;
  std::set<std::string> used;
  for (const auto& [name, key] : t.name_to_key) used.insert(key);
  // Each file is examined once, in the order of the keys, so a family's example for the contact
  // sheet is its first readable file in that order.
  for (const std::string& key : used) {
    auto it = t.rows.find(key);
    if (it == t.rows.end()) continue;
    const Row& row = it->second;
    const auto file = file_of(out, key);
    Sound s;
    if (!read_sound(file, s) || s.frames() == 0) {
      errors.push_back(key + ": no sound file " + file.string());
      continue;
    }
    const Class& c = t.classes.at(row.cls);
    char line[256];
    if (s.seconds() < c.min - 0.01 || s.seconds() > c.max + 0.01) {
      std::snprintf(line, sizeof line, "%s: %.3f s, outside %s's %.2f to %.2f s", key.c_str(), s.seconds(), row.cls.c_str(), c.min, c.max);
      errors.push_back(line);
    }
    const bool music = row.recipe.family == "music";
    if ((s.channels == 2) != music) errors.push_back(key + (music ? ": music must be stereo" : ": an effect must be mono"));
    const double p = peak_db(s), l = loudness_lufs(s);
    if (p > kPeakCeilingDb) {
      std::snprintf(line, sizeof line, "%s: peak %.2f dBFS above %.1f", key.c_str(), p, kPeakCeilingDb);
      errors.push_back(line);
    }
    // Written as "not within 3" so that a loudness that is no number, or the minus infinity of
    // silence, is also reported.
    if (!(std::abs(l - c.lufs) <= 3)) {
      std::snprintf(line, sizeof line, "%s: loudness %.1f LUFS, the %s target is %.1f", key.c_str(), l, row.cls.c_str(), c.lufs);
      errors.push_back(line);
    }
    double jump, step;
    // Music must join end to start even when its recipe doesn't say loop.
    if ((row.recipe.loop || music) && !loop_joins(s, jump, step)) {
      std::snprintf(line, sizeof line, "%s: the loop jumps by %.4f where neighbours step by at most %.4f", key.c_str(), jump, step);
      errors.push_back(line);
    }
    if (row.recipe.loop && !music) {
      double at_seam, quiet;
      seam_levels(s, at_seam, quiet);
      // This can only be true when quiet is above 0, so the percentage below never divides by
      // zero.
      if (at_seam < 0.5 * quiet) {
        std::snprintf(line, sizeof line, "%s: the loop drops to %.0f %% of its quiet level at its seam", key.c_str(), 100 * at_seam / quiet);
        errors.push_back(line);
      }
    }
    const std::uint64_t h = hash_samples(s);
    // The first file with given samples stays in the map, and later ones are compared with that
    // one alone. If A, B and C are equal, B and C must each be linked to A by same_as, in either
    // direction; a link between B and C doesn't count.
    auto [other, fresh] = by_hash.emplace(h, key);
    if (!fresh && row.same_as != other->second && t.rows.at(other->second).same_as != key)
      errors.push_back(key + ": the same samples as " + other->second + " (a recipe's same_as allows it)");
    family_example.emplace(row.recipe.family, file.string());
  }
  figures(t, out, errors);
  for (const auto& e : errors) std::fprintf(stderr, "sound check: %s\n", e.c_str());
  std::printf("sound check: %zu files of %zu names, %zu problems\n", used.size(), t.name_to_key.size(), errors.size());
  if (!sheet.empty()) {
    // One spectrogram a family, laid out on one page by an SVG.
    std::error_code ec;
    std::filesystem::create_directories(sheet, ec);
    std::ostringstream svg;
    const int w = 420, h = 190, cols = 5;
    // Rounds up: 12 families in 5 columns need 3 rows.
    const int rows = int((family_example.size() + cols - 1) / cols);
    svg << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" << w * cols << "' height='" << h * rows
        << "'><rect width='100%' height='100%' fill='white'/>";
    int i = 0;
    for (const auto& [fam, file] : family_example) {
      const auto png = sheet / (fam + ".png");
      const std::string cmd = "sox '" + file + "' -n remix - spectrogram -x 400 -y 150 -z 90 -t '" + fam + "' -o '" + png.string() + "' 2>/dev/null";
      // A family whose picture fails is passed over without advancing i, so the page has no gap.
      // Problems with the sheet don't affect the exit status.
      if (std::system(cmd.c_str()) != 0) continue;
      svg << "<image x='" << (i % cols) * w << "' y='" << (i / cols) * h << "' width='" << w << "' height='" << h << "' xlink:href='" << png.filename().string() << "'/>";
      ++i;
    }
    svg << "</svg>\n";
    std::ofstream(sheet / "sheet.svg") << svg.str();
    // The SVG names its pictures by file name alone, so the converter runs inside the sheet's
    // directory.
    const std::string cmd = "cd '" + sheet.string() + "' && rsvg-convert sheet.svg -o sheet.png";
    if (std::system(cmd.c_str()) == 0) std::printf("sound check: contact sheet %s\n", (sheet / "sheet.png").string().c_str());
  }
  return errors.empty() ? 0 : 1;
}

}  // namespace
}  // namespace sound_gen

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  // A count that is zero, negative or not a number becomes 1, because make() takes a remainder by
  // it.
  if (a.size() == 5 && a[0] == "make") return sound_gen::make(a[1], a[2], std::atoi(a[3].c_str()), std::max(1, std::atoi(a[4].c_str())));
  if (a.size() >= 2 && a[0] == "figures") {  // a listener's figures of the files given
    for (std::size_t i = 1; i < a.size(); ++i) {
      sound_gen::Sound s;
      if (!sound_gen::read_sound(a[i], s)) continue;
      const auto p = sound_gen::power_spectrum(s);
      double at_seam, quiet;
      // Treats every given file as if it were looped, whether or not it is meant to be.
      sound_gen::seam_levels(s, at_seam, quiet);
      std::printf("%-50s %6.2f s  <80 %3.0f%%  <400 %3.0f%%  >1k %3.0f%%  silent end %.2f s  seam as a loop %3.0f%%\n", a[i].c_str(), s.seconds(),
                  100 * sound_gen::share_below(p, 80), 100 * sound_gen::share_below(p, 400), 100 * (1 - sound_gen::share_below(p, 1000)),
                  sound_gen::silent_tail(s), quiet > 0 ? 100 * at_seam / quiet : 0.0);
    }
    return 0;
  }
  if ((a.size() == 3 || a.size() == 4) && a[0] == "check") return sound_gen::check(a[1], a[2], a.size() == 4 ? a[3] : "");
  std::fprintf(stderr, "usage: sound_gen make ASSETS OUT_DIR BATCH COUNT | sound_gen check ASSETS OUT_DIR [SHEET_DIR]\n");
  // 2 means a wrong command line, while 1 from make or check means that problems were found.
  return 2;
}
