# The Windows package: `cpack` in the windows build directory makes a ZIP archive of the three
# programs in bin\, their manuals and the two shared pages as Windows text in doc\, the Windows
# README as its front page, the Windows guide with the bulletin's picture, the licence and the
# example game. The operator's documents only: the Linux guide, the developers' guide and the
# performance figures stay in the source tree. Every text file is Windows text: CR LF line ends,
# plain ASCII.
find_program(GT_GROFF groff REQUIRED)
set(gt_windows_texts)
# A program's page is doc\NAME.txt, the shared pages doc\glyphtangle.5.txt and .7.txt.
set(gt_pages)
foreach(program IN LISTS programs)
  list(APPEND gt_pages ${program}.1)
endforeach()
list(APPEND gt_pages glyphtangle.5 glyphtangle.7)
foreach(page IN LISTS gt_pages)
  string(REGEX REPLACE "\\.1$" "" name ${page})
  set(text ${CMAKE_BINARY_DIR}/doc/${name}.txt)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/manual_text.sh ${GT_GROFF}
            ${CMAKE_SOURCE_DIR}/man/${page} ${text}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_SOURCE_DIR}/cmake/manual_text.sh
    VERBATIM)
  list(APPEND gt_windows_texts ${text})
endforeach()
install(FILES ${gt_windows_texts} DESTINATION doc)

function(gt_windows_text source destination)
  set(output ${CMAKE_BINARY_DIR}/windows_text/${destination})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/${source} -DOUTPUT=${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_SOURCE_DIR}/cmake/windows_text.cmake
    VERBATIM)
  set(gt_windows_texts ${gt_windows_texts} ${output} PARENT_SCOPE)
  get_filename_component(directory ${destination} DIRECTORY)
  install(FILES ${output} DESTINATION ./${directory})
endfunction()
# The front page is the Windows one, not the source tree's README.
gt_windows_text(packaging/windows/README.txt README.txt)
gt_windows_text(LICENSE LICENSE.txt)
gt_windows_text(docs/windows.md docs/windows.md)
add_custom_target(windows_texts ALL DEPENDS ${gt_windows_texts})

install(FILES ${CMAKE_SOURCE_DIR}/docs/bulletin.png DESTINATION docs)
# The game's own files, CR LF already, byte for byte.
install(FILES ${CMAKE_SOURCE_DIR}/examples/gtbull.cfg ${CMAKE_SOURCE_DIR}/examples/player.dat
        DESTINATION examples)
install(FILES ${CMAKE_SOURCE_DIR}/examples/empty/hiscore.dat
              ${CMAKE_SOURCE_DIR}/examples/empty/player.dat
        DESTINATION examples/empty)

set(CPACK_PACKAGE_NAME glyphtangle-tools)
set(CPACK_PACKAGE_VENDOR "Glyphtangle tools authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME glyphtangle-tools-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
