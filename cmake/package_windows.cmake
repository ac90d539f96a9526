# The Windows package: `cpack` in the windows build directory makes a ZIP archive of the three
# programs in bin\, their manual pages as text in doc\, the README with its picture, the licence
# and the example configuration. The manual pages are formatted here (cmake/manual_text.sh).
find_program(GT_GROFF groff REQUIRED)
set(gt_manual_texts)
foreach(program IN LISTS programs)
  set(text ${CMAKE_BINARY_DIR}/doc/${program}.txt)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/manual_text.sh ${GT_GROFF}
            ${CMAKE_SOURCE_DIR}/man/${program}.1 ${text}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${program}.1 ${CMAKE_SOURCE_DIR}/cmake/manual_text.sh
    VERBATIM)
  list(APPEND gt_manual_texts ${text})
endforeach()
add_custom_target(manual_texts ALL DEPENDS ${gt_manual_texts})

install(FILES ${gt_manual_texts} DESTINATION doc)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_SOURCE_DIR}/docs/bulletin.png DESTINATION docs)
install(FILES ${CMAKE_SOURCE_DIR}/examples/gtbull.cfg DESTINATION examples)

set(CPACK_PACKAGE_NAME glyphtangle-tools)
set(CPACK_PACKAGE_VENDOR "Glyphtangle tools authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME glyphtangle-tools-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
