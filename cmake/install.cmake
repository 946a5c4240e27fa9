# What `cmake --install` and the Debian package put where (paths relative to
# the install prefix, /usr for the package):
#   bin/                       tarn, tarnc, tarnwick
#   lib/tarnwick/              the window layer module
#   share/man/man1/            the manual pages (docs/man/*.1, gzipped)
#   share/applications/        the converter's desktop entry
#   share/icons/hicolor/       its icon, as SVG and PNG sizes
#   share/doc/tarnwick/        README.md, docs/ and examples/
# The rules name folders and targets, not single files, so new docs,
# examples, manual pages or icon sizes are installed without changes here.

# The runtime stub and the converter are not plain link outputs: each is an
# executable with data appended (the zero trailer, the converter's image), so
# they are installed as they are; stripping would cut the appended data off.
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/tarn DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tarnc)
  install(TARGETS tarnc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tarnwick)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/tarnwick DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tarn_qt)
  install(TARGETS tarn_qt LIBRARY DESTINATION ${TARN_INSTALL_PLUGINDIR})
endif()

# Manual pages, compressed as Debian installs them (-n: no name or time in
# the header, so the package is the same from one build to the next).
file(GLOB TARN_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.[1-8])
set(TARN_MAN_GZ)
foreach(page ${TARN_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([1-8])$" "\\1" section ${name})
  set(gz ${CMAKE_BINARY_DIR}/man/man${section}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/man${section}
    COMMAND sh -c "gzip -9n < '${page}' > '${gz}'"
    DEPENDS ${page}
    VERBATIM)
  list(APPEND TARN_MAN_GZ ${gz})
endforeach()
if(TARN_MAN_GZ)
  add_custom_target(tarn_man_pages ALL DEPENDS ${TARN_MAN_GZ})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR})
endif()

# Desktop integration of the converter.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/desktop/applications/ DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Documentation and examples (the manual pages go to their own place).
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  PATTERN man EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
