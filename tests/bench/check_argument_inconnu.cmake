# A benchmark given an argument it does not take exits 2, "could not run": never 0, nor 1, which says a
# bound was missed.
execute_process(COMMAND ${PROGRAMME} --argument-inconnu RESULT_VARIABLE statut OUTPUT_QUIET
    ERROR_VARIABLE erreur)
if(NOT statut STREQUAL "2")
    message(FATAL_ERROR "${PROGRAMME} --argument-inconnu exited ${statut}, not 2:\n${erreur}")
endif()
