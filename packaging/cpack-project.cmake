# Read by cpack before it packs. cpack stamps every member of the .deb with
# SOURCE_DATE_EPOCH, or with the time of packing when that is not set.
set(QUORVEL_SOURCE_DIR "${CPACK_QUORVEL_SOURCE_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake")

# Without dpkg-shlibdeps cpack would make a package that depends on nothing and
# only say so in passing; without file it fails with a message about options.
# A file that may not be run is not the tool (as cpack itself decides).
cmake_policy(SET CMP0109 NEW)
foreach(tool IN ITEMS dpkg-shlibdeps file)
  string(MAKE_C_IDENTIFIER "QUORVEL_${tool}" var)
  find_program(${var} ${tool})
  if(NOT ${var})
    message(FATAL_ERROR "${tool} is not installed, and the package needs it to find what it depends on: "
      "apt-get install dpkg-dev file")
  endif()
endforeach()
