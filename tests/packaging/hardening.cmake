# Checks that every file of the programs' sources, and of what the build makes
# of them (Qt's moc output), is compiled with each of the hardening flags, and
# that the programs are linked with full RELRO. The binaries alone cannot show
# every flag: hardening-check guesses from instructions, and the x86
# control-flow note needs every object linked in, the C library's start files
# among them, to carry it.
# Run with -DCOMMANDS=compile_commands.json -DSOURCES=DIR;DIR -DFLAGS=a;b
# -DPROGRAMS=a;b -DREADELF=readelf.
cmake_minimum_required(VERSION 3.25)

file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
set(problems "")
set(checked 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" ${i})
  string(JSON source GET "${entry}" file)
  set(ours FALSE)
  foreach(dir IN LISTS SOURCES)
    string(FIND "${source}" "${dir}/" at)
    if(at EQUAL 0)
      set(ours TRUE)
    endif()
  endforeach()
  if(NOT ours)
    continue()
  endif()
  string(JSON command GET "${entry}" command)
  separate_arguments(words UNIX_COMMAND "${command}")
  foreach(flag IN LISTS FLAGS)
    if(NOT flag IN_LIST words)
      list(APPEND problems "${source} is compiled without ${flag}")
    endif()
  endforeach()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  list(APPEND problems "no file of ${SOURCES} is in ${COMMANDS}")
endif()

foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${READELF}" -W --dynamic --program-headers "${program}"
    OUTPUT_VARIABLE elf RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND problems "${READELF} cannot read ${program}")
    continue()
  endif()
  if(NOT elf MATCHES "GNU_RELRO")
    list(APPEND problems "${program} has no read-only relocations (-z relro)")
  endif()
  if(NOT elf MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" AND NOT elf MATCHES "\\(FLAGS_1\\)[^\n]* NOW")
    list(APPEND problems "${program} is not bound at start (-z now)")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "not hardened:\n  ${text}")
endif()
message(STATUS "${checked} compiles and the programs are hardened")
