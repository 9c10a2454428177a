# Read by cpack before it packs. cpack stamps every member of the .deb with
# SOURCE_DATE_EPOCH, or with the time of packing when that is not set.
set(QUORVEL_SOURCE_DIR "${CPACK_QUORVEL_SOURCE_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake")
