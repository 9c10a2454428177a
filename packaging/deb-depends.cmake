# Run by cpack after it packs: a package that depends on nothing would install
# on a system without Qt and fail there at its first start, so it is removed
# and the packing fails.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND dpkg-deb --field "${deb}" Depends
    OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR depends STREQUAL "")
    file(REMOVE "${deb}")
    message(FATAL_ERROR "${deb} depends on nothing (is dpkg-shlibdeps of dpkg-dev installed?): removed")
  endif()
endforeach()
