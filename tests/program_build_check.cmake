# "./setup.sh run" builds the program and the files it reads, not the test
# programs: the program's target must not depend on anything under tests/,
# and the run command must ask for that target alone.
# Building that target alone must also build every file the program reads
# from its install data folder (at start or from a menu): each file found
# there after the whole build must be written by one of the target's commands.
#   cmake -DNINJA=... -DBUILD_DIR=... -DDATA_DIR=... -DSETUP=... -P program_build_check.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t commands lirvo
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja could not list the commands of the target lirvo")
endif()
string(REGEX MATCHALL "[^\n]*tests/[^\n]*" test_commands "${commands}")
list(LENGTH test_commands count)
if(count GREATER 0)
  list(GET test_commands 0 first)
  message(FATAL_ERROR "the program's build runs ${count} commands of the tests, the first: ${first}")
endif()
string(REGEX MATCHALL "\n" lines "${commands}")
list(LENGTH lines steps)
message(STATUS "the program's build takes ${steps} commands")

# The files the program opens at start (settings of the installation, owner
# file, name libraries, catalogues, start-up notice, default project) and from
# its menus (help and its contents, workbook templates, data raster).
set(read_at_start_or_from_menus
    lirvodata.ini lirvo.q6o Q6CountriesDE.so Q6CountriesEN.so locale/en/LC_MESSAGES/default.mo
    q6readmeDE.htm q6readmeEN.htm data/standard.prd help/contexts.tsv help/de/index.htm help/en/index.htm
    templates/process_de.xlsx templates/process_en.xlsx data/l-dataraster_de.xlsx data/l-dataraster_en.xlsx)
foreach(file IN LISTS read_at_start_or_from_menus)
  if(NOT EXISTS "${DATA_DIR}/${file}")
    message(FATAL_ERROR "the build left no ${DATA_DIR}/${file}")
  endif()
endforeach()
# A file counts as written by the target's commands when a command names it,
# the folder it is written into as a whole, or (for the parts of a project)
# the file of the same name and folder with another extension.
file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE "${DATA_DIR}" "${DATA_DIR}/*")
# Commands name the folder absolutely or relative to the build folder.
get_filename_component(build_abs "${BUILD_DIR}" ABSOLUTE)
file(RELATIVE_PATH data_rel "${build_abs}" "${DATA_DIR}")
set(unbuilt)
foreach(file IN LISTS shipped)
  set(names "${file}")
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(stem "${file}" NAME_WE)
  if(folder)
    list(APPEND names "${folder}/${stem}.")
  else()
    list(APPEND names "${stem}.")
  endif()
  while(folder)
    list(APPEND names "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  set(found FALSE)
  foreach(name IN LISTS names)
    foreach(root "${DATA_DIR}" "${data_rel}")
      string(FIND "${commands}" "${root}/${name}" at)
      if(at GREATER_EQUAL 0)
        set(found TRUE)
      endif()
    endforeach()
  endforeach()
  if(NOT found)
    list(APPEND unbuilt "${file}")
  endif()
endforeach()
if(unbuilt)
  list(JOIN unbuilt "\n  " listed)
  message(FATAL_ERROR "building the target lirvo alone does not write these files the program reads:\n  ${listed}")
endif()
list(LENGTH shipped count)
message(STATUS "building the target lirvo writes all ${count} files of ${DATA_DIR}")

file(READ "${SETUP}" setup)
string(FIND "${setup}" "\n  run)\n" start)
string(FIND "${setup}" "\n  test)\n" end)
if(start LESS 0 OR end LESS start)
  message(FATAL_ERROR "setup.sh has no run command")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${setup}" ${start} ${length} run_branch)
if(NOT run_branch MATCHES "configure_and_build build [^\n]* -- lirvo\n")
  message(FATAL_ERROR "\"./setup.sh run\" does not build the target lirvo alone:\n${run_branch}")
endif()
