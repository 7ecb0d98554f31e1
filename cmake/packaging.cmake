# Install rules beyond the window program's own (src/ui) and the Debian package made from them:
# `cmake --build build --target package` (or `make package`) writes build/quorlax_VERSION_ARCH.deb.
include(GNUInstallDirs)
set(quorlax_resources ${PROJECT_SOURCE_DIR}/resources)
set(quorlax_share ${CMAKE_INSTALL_DATADIR}/quorlax)

install(TARGETS quorlax-cli quorlax-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Built-in data, also compiled into the programs, for people and other tools to find.
file(GLOB quorlax_test_plots CONFIGURE_DEPENDS ${quorlax_resources}/TestPlt/*.plt)
install(FILES ${quorlax_test_plots} DESTINATION ${quorlax_share}/TestPlt)
install(FILES ${quorlax_resources}/fonts/fon_en.bin ${quorlax_resources}/fonts/fon_hz.bin
              ${quorlax_resources}/fonts/NOTICE-newstroke.txt
        DESTINATION ${quorlax_share}/fonts)

# The desktop's view of the program: menu entry, icon, the HP-GL file type it opens.
install(FILES ${quorlax_resources}/desktop/quorlax.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${quorlax_resources}/icons/quorlax.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${quorlax_resources}/mime/quorlax.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The vector editor's "Extensions > Quorlax > Send to Quorlax" (run by the editor's Python).
install(FILES ${quorlax_resources}/inkscape/quorlax_send.inx ${quorlax_resources}/inkscape/quorlax_send.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/inkscape/extensions)
# udev reads /usr/lib/udev/rules.d (the package's prefix); not the libdir with its triplet.
install(FILES ${quorlax_resources}/udev/70-quorlax.rules DESTINATION lib/udev/rules.d)

# Manual pages and the package's documents, compressed the way Debian wants them (gzip -9n: no
# name or time stamp, so the same sources give the same bytes).
find_program(QUORLAX_GZIP gzip REQUIRED)
set(quorlax_gz_dir ${CMAKE_BINARY_DIR}/gz)
set(quorlax_gz_files)
foreach(source man/quorlax.1 man/quorlax-cli.1 man/quorlax-sim.1 package/changelog)
  get_filename_component(name ${source} NAME)
  set(out ${quorlax_gz_dir}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${quorlax_gz_dir}
    COMMAND ${QUORLAX_GZIP} -9n -c ${quorlax_resources}/${source} > ${out}
    DEPENDS ${quorlax_resources}/${source}
    VERBATIM)
  list(APPEND quorlax_gz_files ${out})
endforeach()
add_custom_target(quorlax_compressed_docs ALL DEPENDS ${quorlax_gz_files})
install(FILES ${quorlax_gz_dir}/quorlax.1.gz ${quorlax_gz_dir}/quorlax-cli.1.gz
              ${quorlax_gz_dir}/quorlax-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${quorlax_gz_dir}/changelog.gz ${quorlax_resources}/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorlax)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorlax maintainers <maintainers@users.noreply.c-seed-20433691.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "controller for flatbed plotter-cutters")
# The synopsis line comes from the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorlax drives a flatbed plotter-cutter whose head carries a pen, a
half-cut knife and a full-cut knife. It reads HP-GL plot files into
pages of typed curves, keeps a job list with copies, shows and edits a
page in a graphic view and sends a page to the machine over USB or
Ethernet, while a status panel tracks the machine and offers start,
pause, cancel, jogging and tool toggles.
.
The package also holds quorlax-cli, which works plot files, job lists
and watched folders without a window, and quorlax-sim, a simulator of
the machine's controller on a loopback TCP port.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; Qt's platform plugins are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
