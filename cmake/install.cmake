# Installation: one program folder that holds the programs, the script
# template, the help and the companions; links to the programs in bin/, the
# menu entry, the manual pages and skelvane-cli's completion. Two
# components, packaged apart: `cli` (skelvane-cli, its template, manual page
# and completion; no Qt) and `wizard` (the rest). An engine-only build
# installs the cli component.
include(GNUInstallDirs)
set(SKELVANE_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/skelvane)
set(SKELVANE_EXEC_MARK "@SKELVANE_EXEC@")  # what the menu entry's Exec line holds until installed

install(TARGETS skelvane-cli RUNTIME DESTINATION ${SKELVANE_PROGRAM_DIR} COMPONENT cli)
install(FILES data/skmodel.txt DESTINATION ${SKELVANE_PROGRAM_DIR} COMPONENT cli)

if(TARGET skelvane)
  install(TARGETS skelvane wlaunch vozuzado RUNTIME DESTINATION ${SKELVANE_PROGRAM_DIR}
          COMPONENT wizard)
  install(FILES data/skelvane-form.svg data/sample-order.htm
                ${CMAKE_CURRENT_BINARY_DIR}/skelvane.hlp
          DESTINATION ${SKELVANE_PROGRAM_DIR} COMPONENT wizard)
  install(FILES data/skelvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT wizard)
  install(FILES data/com.skelvane.Skelvane.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT wizard)
endif()

# The menu entry and the links in bin/ name the program folder under the
# prefix given at install time (cmake --install --prefix), so they are
# made by a script that runs then, one per component.
function(skelvane_install_links component program desktop_entry)
  set(SKELVANE_LINKED_PROGRAM ${program})
  set(SKELVANE_DESKTOP_ENTRY ${desktop_entry})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/install_links_${component}.cmake)
  configure_file(cmake/install_links.cmake.in ${script} @ONLY)
  install(SCRIPT ${script} COMPONENT ${component})
endfunction()
skelvane_install_links(cli skelvane-cli "")
if(TARGET skelvane)
  skelvane_install_links(wizard skelvane
                         ${CMAKE_CURRENT_SOURCE_DIR}/data/com.skelvane.Skelvane.desktop)
endif()

# Manual pages (gzip -n: the same bytes on every build), skelvane-cli's
# bash completion where bash-completion looks for it, and each package's
# copyright and changelog in its own doc folder.
string(TIMESTAMP SKELVANE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
function(skelvane_gzip source out_var)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND gzip -9 -n -c ${source} > ${gz}
    DEPENDS ${source}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    VERBATIM)
  set(${out_var} ${gz} PARENT_SCOPE)
endfunction()
set(compressed_docs)
foreach(package skelvane-cli skelvane)
  set(SKELVANE_PACKAGE ${package})
  configure_file(doc/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/${package}/changelog @ONLY)
endforeach()
skelvane_gzip(doc/skelvane-cli.1 cli_manual)
skelvane_gzip(${CMAKE_CURRENT_BINARY_DIR}/doc/skelvane-cli/changelog cli_changelog)
list(APPEND compressed_docs ${cli_manual})
install(FILES ${cli_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES doc/skelvane-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME skelvane-cli
        COMPONENT cli)
install(FILES doc/copyright ${cli_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skelvane-cli COMPONENT cli)
if(TARGET skelvane)
  skelvane_gzip(doc/skelvane.1 wizard_manual)
  # Two files named changelog.gz: the wizard's is made in its own folder.
  set(wizard_changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/skelvane/changelog.gz)
  add_custom_command(
    OUTPUT ${wizard_changelog}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/doc/skelvane/changelog > ${wizard_changelog}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/skelvane/changelog
    VERBATIM)
  list(APPEND compressed_docs ${wizard_manual} ${wizard_changelog})
  install(FILES ${wizard_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT wizard)
  install(FILES doc/copyright ${wizard_changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skelvane COMPONENT wizard)
endif()
list(APPEND compressed_docs ${cli_changelog})
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
