# Writes the template OUTPUT of the texts in SOURCES: the arguments of `_`
# (windows), `Tr`, `TrFormat`, `TrFormatArgs` (model), `N_` (a text in a table,
# translated when shown), and the German text parameter of the report helpers
# that translate it themselves (WriteDifference, WriteSectionHeadline,
# EmissionRow, Verdict, WriteSwitchRow, NonFiniteDemandError). xgettext's
# notes on texts with a carriage return are dropped: those texts keep the line
# ends of the program's messages.
execute_process(
  COMMAND "${XGETTEXT}" --from-code=UTF-8 --language=C++ --sort-by-file --no-wrap
          --package-name=Lirvo -k -k_ -kN_ -kTr -kTrFormat -kTrFormatArgs
          -kWriteDifference:2 -kWriteSectionHeadline:7 -kEmissionRow:2 -kVerdict:2 -kWriteSwitchRow:2
          -kNonFiniteDemandError:1
          -o "${OUTPUT}" ${SOURCES}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${errors}")
endif()
