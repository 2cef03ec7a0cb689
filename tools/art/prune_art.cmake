# cmake -DART=DIR -DSRC=DIR -P prune_art.cmake
# Removes rendered pictures whose drawing is gone, so a deleted drawing never shows.
file(GLOB_RECURSE pngs RELATIVE ${ART} ${ART}/*.png)
foreach(png ${pngs})
  string(REGEX REPLACE "(-hd)?\\.png$" "" stem "${png}")
  if(NOT EXISTS ${SRC}/${stem}.svg)
    file(REMOVE ${ART}/${png})
  endif()
endforeach()
