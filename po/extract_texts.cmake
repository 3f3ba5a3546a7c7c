# Writes the template OUTPUT of the texts in SOURCES: the arguments of `_`,
# `N_` (windows) and `Tr`, `TrFormat`, `TrFormatArgs` (model). xgettext's
# notes on texts with a carriage return are dropped: those texts keep the line
# ends of the program's messages.
execute_process(
  COMMAND "${XGETTEXT}" --from-code=UTF-8 --language=C++ --sort-by-file --no-wrap
          --package-name=Lirvo -k -k_ -kN_ -kTr -kTrFormat -kTrFormatArgs -o "${OUTPUT}" ${SOURCES}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${errors}")
endif()
