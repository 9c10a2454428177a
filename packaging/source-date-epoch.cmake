# Sets SOURCE_DATE_EPOCH, when it is not set, to the time of the last commit of
# QUORVEL_SOURCE_DIR, or outside git to that of the changelog's newest entry (as
# dpkg-buildpackage does), so that what is made from the same sources carries
# the same time stamps.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${QUORVEL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE quorvel_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE quorvel_rc ERROR_QUIET)
  if(NOT quorvel_rc EQUAL 0 OR NOT quorvel_epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l "${QUORVEL_SOURCE_DIR}/packaging/changelog" -S Timestamp
      OUTPUT_VARIABLE quorvel_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE quorvel_rc ERROR_QUIET)
  endif()
  if(quorvel_rc EQUAL 0 AND quorvel_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${quorvel_epoch}")
  endif()
endif()
