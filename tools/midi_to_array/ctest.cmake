# The shipped song list is what the converter makes of the shipped MIDI files (compared song by
# song, since the folder's listing order belongs to the file system).
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME midi_songs_def_current
    COMMAND sh -c "\"$1\" \"$2\" --out \"$3\" >/dev/null && \"$4\" -c \"import json,sys; a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2])); k=lambda s: s['name']; sys.exit(0 if sorted(a,key=k)==sorted(b,key=k) else 'assets/data/midi_songs_def.json is not what midi_to_array makes of assets/sfx/midi')\" \"$3\" \"$2/data/midi_songs_def.json\""
            sh $<TARGET_FILE:midi_to_array> ${TOLVY_ROOT}/assets ${CMAKE_BINARY_DIR}/midi_songs_def.json ${Python3_EXECUTABLE})
endif()
