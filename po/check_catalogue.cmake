# Checks the catalogue PO against the template POT of the program's texts.
#   MODE=formats  the catalogue compiles with `msgfmt --check`, and every
#                 translation keeps the format directives of its text: the
#                 catalogue is merged with the template (which knows which
#                 texts are formats) and the merge is checked, fuzzy entries
#                 included, because msgmerge marks a broken translation fuzzy.
#   MODE=fuzzy    no entry of the catalogue is fuzzy (msgfmt would drop it and
#                 the user would read the German text).
# WORK is a scratch file for the merge.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGV0} failed for ${PO}:\n${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "formats")
  run("${MSGFMT}" --check -o /dev/null "${PO}")
  run("${MSGMERGE}" --quiet --no-fuzzy-matching --no-wrap -o "${WORK}" "${PO}" "${POT}")
  run("${MSGFMT}" --check --use-fuzzy -o /dev/null "${WORK}")
elseif(MODE STREQUAL "fuzzy")
  run("${MSGATTRIB}" --only-fuzzy --no-wrap "${PO}")
  if(NOT output STREQUAL "")
    message(FATAL_ERROR "Fuzzy entries in ${PO}:\n${output}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
