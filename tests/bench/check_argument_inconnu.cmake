# A benchmark given an argument it does not take exits 2, "could not run": never 0, nor 1, which says a
# bound was missed. It says which argument it did not take, so that one that could not start for another
# reason does not pass for it.
execute_process(COMMAND ${PROGRAMME} --argument-inconnu RESULT_VARIABLE statut OUTPUT_QUIET
    ERROR_VARIABLE erreur)
if(NOT statut STREQUAL "2")
    message(FATAL_ERROR "${PROGRAMME} --argument-inconnu exited ${statut}, not 2:\n${erreur}")
endif()
string(FIND "${erreur}" "unknown argument \"--argument-inconnu\"" dit)
if(dit EQUAL -1)
    message(FATAL_ERROR "${PROGRAMME} --argument-inconnu exited 2 without naming the argument:\n${erreur}")
endif()
