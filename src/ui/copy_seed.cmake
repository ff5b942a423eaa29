# Copies the seed settings file SEED to TARGET unless TARGET exists already.
if(NOT EXISTS "${TARGET}")
  if(NOT EXISTS "${SEED}")
    message(FATAL_ERROR "The seed settings file ${SEED} is missing")
  endif()
  configure_file("${SEED}" "${TARGET}" COPYONLY)
endif()
