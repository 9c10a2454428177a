# Writes the manual page of quorvel-cli from its own --help and the --help of
# each subcommand, so the page lists what the program really accepts.
# Run with -DCLI=... -DVERSION=... -DINCLUDE=... -DOUT=... (a gzipped page),
# -DHELP2MAN=... and -DQUORVEL_SOURCE_DIR=..., whose last commit dates the page.
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)

function(run_help out)
  execute_process(COMMAND "${CLI}" ${ARGN} --help
    OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${rc}): ${err}")
  endif()
  # The usage line names the program as it was started; the page names it plainly.
  string(REPLACE "${CLI}" "quorvel-cli" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_help(top)
string(REGEX MATCH "\nSubcommands:\n([^\n]+(\n[^\n]+)*)" block "${top}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "\n${CMAKE_MATCH_1}")
if(NOT names)
  message(FATAL_ERROR "no subcommands in the --help of ${CLI}")
endif()

set(page "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  run_help(help ${name})
  # Lines that start with . or ' would be read as requests; \ as an escape.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND page ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
get_filename_component(dir "${OUT}" DIRECTORY)
file(WRITE "${dir}/quorvel-cli-commands.h2m" "${page}")

# help2man runs the program through the shell, unquoted: from its own folder a
# build path with a blank in it still works.
get_filename_component(cli_dir "${CLI}" DIRECTORY)
get_filename_component(cli_name "${CLI}" NAME)
execute_process(
  COMMAND "${HELP2MAN}" --no-info --version-string=${VERSION}
    "--name=the Quorvel character planner without windows"
    "--include=${dir}/quorvel-cli-commands.h2m" "--include=${INCLUDE}"
    "--output=${dir}/quorvel-cli.1" "./${cli_name}"
  WORKING_DIRECTORY "${cli_dir}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${CLI}")
endif()
execute_process(COMMAND gzip -9n -f "${dir}/quorvel-cli.1" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${dir}/quorvel-cli.1")
endif()
