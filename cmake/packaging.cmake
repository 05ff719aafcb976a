# The Debian package: "cpack -G DEB" in the build folder. The install
# script names the program folder under the final prefix, so the package is
# staged through DESTDIR.
set(CPACK_PACKAGE_NAME skelvane)
set(CPACK_PACKAGE_VENDOR Skelvane)
set(CPACK_PACKAGE_CONTACT "Skelvane <support@skelvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make the form on a web page work, with field validation")
set(CPACK_PACKAGE_DESCRIPTION "\
Skelvane connects the form of an existing HTML page to a hosted form-processing
service, so that the form works without a program on the web server. The
wizard skelvane opens the page, lists the fields of its form, lets the author
attach validation rules and writes the updated page; skelvane-cli does the
same for scripts and batches.")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.skelvane.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the help's database driver as a plugin, which dpkg-shlibdeps
# cannot see in the binaries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
