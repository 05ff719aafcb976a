# The Debian packages, one per install component: "cpack -G DEB" in the
# build folder gives skelvane-cli (no Qt: a server or a CI job installs the
# command alone) and skelvane (the wizard), which depends on skelvane-cli of
# the same version. The install scripts name the program folder under the
# final prefix, so the packages are staged through DESTDIR.
set(CPACK_PACKAGE_NAME skelvane)
set(CPACK_PACKAGE_VENDOR Skelvane)
set(CPACK_PACKAGE_CONTACT "Skelvane <support@skelvane.com>")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL cli wizard)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.skelvane.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME skelvane-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION "make the form on a web page work, from the command line
skelvane-cli connects the form of an existing HTML page to a hosted
form-processing service, so that the form works without a program on the
web server: it lists the page's forms, fields and stored validation rules
and writes the updated page, for scripts and batches.")

set(CPACK_DEBIAN_WIZARD_PACKAGE_NAME skelvane)
set(CPACK_COMPONENT_WIZARD_DESCRIPTION "make the form on a web page work, with field validation
Skelvane connects the form of an existing HTML page to a hosted
form-processing service, so that the form works without a program on the
web server. The wizard opens the page, lists the fields of its form, lets
the author attach validation rules and writes the updated page.")
# Qt loads the help's database driver as a plugin, which dpkg-shlibdeps
# cannot see in the binaries.
set(CPACK_DEBIAN_WIZARD_PACKAGE_DEPENDS
    "skelvane-cli (= ${PROJECT_VERSION}), libqt6sql6-sqlite")
set(CPACK_DEBIAN_WIZARD_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
