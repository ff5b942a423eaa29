# The seed container ${PVX_SEED_CONTAINER}, delivered as the first settings file: it carries
# the default base. The headless import tool learns assets/default_dialogue.txt (both import
# options on) into a fresh folder of the build tree, and parlovex-pack-seed packs that base.
# The dialogue file is kept in the repository with plain LF line ends; it gets the CR LF line
# ends of dialogue files first, so that it is read by the same line rules as ever.

set(PVX_DEFAULT_DIALOGUE ${CMAKE_SOURCE_DIR}/assets/default_dialogue.txt)
set(PVX_SEED_BASE ${CMAKE_BINARY_DIR}/seed-base/BaseDefault)
set(PVX_SEED_DIALOGUE ${CMAKE_BINARY_DIR}/seed-base/default_dialogue.txt)

add_custom_command(
  OUTPUT ${PVX_SEED_CONTAINER}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PVX_SEED_BASE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/seed-base
          ${CMAKE_BINARY_DIR}/seed
  COMMAND ${CMAKE_COMMAND} -DIN=${PVX_DEFAULT_DIALOGUE} -DOUT=${PVX_SEED_DIALOGUE}
          -P ${CMAKE_SOURCE_DIR}/cmake/crlf_lines.cmake
  COMMAND $<TARGET_FILE:parlovex-import> --two-keys --repeat-check ${PVX_SEED_DIALOGUE}
          ${PVX_SEED_BASE}
  COMMAND $<TARGET_FILE:parlovex-pack-seed> ${PVX_SEED_BASE} ${PVX_SEED_CONTAINER}
  DEPENDS parlovex-import parlovex-pack-seed ${PVX_DEFAULT_DIALOGUE}
          ${CMAKE_SOURCE_DIR}/cmake/crlf_lines.cmake
  COMMENT "Building the default base from assets/default_dialogue.txt"
  VERBATIM)
add_custom_target(pvx_seed ALL DEPENDS ${PVX_SEED_CONTAINER})
