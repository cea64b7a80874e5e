# `make package`: a Debian package of what install() places, by CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VENDOR "Tessary developers")
set(CPACK_PACKAGE_CONTACT "Tessary maintainers <maintainers@users.noreply.c-seed-c176fcf1.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of binary files as typed data")
set(CPACK_PACKAGE_DESCRIPTION
  "Tessary reads a binary file as typed data: a format of panels, each a type\n\
(Int8 to uInt64, Single, Double, Extended, or a struct of them) and a limit\n\
(a count or EOF), shown as decimal, hexadecimal or binary text.\n\
The package holds the window, tessary, and its command-line twin,\n\
tessary-dump, for scripts and pipes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt and the C++ runtime, as dpkg-shlibdeps finds them in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's display plugins (xcb, wayland) are loaded at run time, so
# dpkg-shlibdeps cannot see them, and libqt6gui6 only recommends them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The Python module (tessary, in /usr/lib/python3/dist-packages) needs numpy.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-numpy")
# tessary_1.0.0_amd64.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
