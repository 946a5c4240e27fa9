# The Debian package, built by CPack from the install rules:
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
# writes tarnwick_<version>_<arch>.deb into the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "Tarnwick developers <dev@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "capture-recapture data converter and BASIC runtime")
# CPack puts the summary first and indents the long text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TARNWICK reads text files of capture histories, some animals later recovered
dead, counts releases, live recaptures and dead recoveries, and writes the
input file of the analysis program BRAMLING with a sample multistate model.
It has a window and a batch mode (tarnwick --convert FILE).

The package also holds tarn, the runtime of the compiled BASIC-like language
that TARNWICK is written in, and tarnc, its compiler.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarnwick.invalid/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The libraries the programs link against (Qt 6, libffi, the C++ runtime) are
# found by dpkg-shlibdeps. The runtime opens some at run time only, which
# dpkg-shlibdeps cannot see: libsndfile and ALSA for sounds, and Qt's
# platform plugins (part of Qt's GUI library on Debian 12, with the rest of
# them in qt6-qpa-plugins).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsndfile1, libasound2, qt6-qpa-plugins")
# The converter opens its files in the desktop's editor through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
