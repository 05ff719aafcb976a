# Installation: one program folder that holds the programs, the script
# template, the help and the companions; links to the programs in bin/, the
# menu entry, the manual pages and skelvane-cli's completion. An engine-only
# build installs skelvane-cli, its template and its manual page.
include(GNUInstallDirs)
set(SKELVANE_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/skelvane)

set(SKELVANE_LINKED_PROGRAMS skelvane-cli)
set(SKELVANE_MANUAL_PAGES doc/skelvane-cli.1)
install(TARGETS skelvane-cli RUNTIME DESTINATION ${SKELVANE_PROGRAM_DIR})
install(FILES data/skmodel.txt DESTINATION ${SKELVANE_PROGRAM_DIR})

if(TARGET skelvane)
  list(APPEND SKELVANE_LINKED_PROGRAMS skelvane)
  list(APPEND SKELVANE_MANUAL_PAGES doc/skelvane.1)
  install(TARGETS skelvane wlaunch vozuzado RUNTIME DESTINATION ${SKELVANE_PROGRAM_DIR})
  install(FILES data/skelvane-form.svg data/sample-order.htm
                ${CMAKE_CURRENT_BINARY_DIR}/skelvane.hlp
          DESTINATION ${SKELVANE_PROGRAM_DIR})
  install(FILES data/skelvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES data/com.skelvane.Skelvane.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The menu entry and the links in bin/ name the program folder under the
# prefix given at install time (cmake --install --prefix), so they are
# made by a script that runs then.
set(SKELVANE_DESKTOP_ENTRY "")
set(SKELVANE_EXEC_MARK "@SKELVANE_EXEC@")  # what the entry's Exec line holds until then
if(TARGET skelvane)
  set(SKELVANE_DESKTOP_ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/data/com.skelvane.Skelvane.desktop)
endif()
configure_file(cmake/install_links.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/install_links.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/install_links.cmake)

# Manual pages (gzip -n: the same bytes on every build), skelvane-cli's
# bash completion where bash-completion looks for it, and the package's
# copyright and changelog.
string(TIMESTAMP SKELVANE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(doc/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
set(compressed_docs)
set(manual_pages)
foreach(source ${SKELVANE_MANUAL_PAGES} ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND gzip -9 -n -c ${source} > ${gz}
    DEPENDS ${source}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    VERBATIM)
  list(APPEND compressed_docs ${gz})
  if(name MATCHES "\\.1$")
    list(APPEND manual_pages ${gz})
  endif()
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/skelvane-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME skelvane-cli)
install(FILES doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
