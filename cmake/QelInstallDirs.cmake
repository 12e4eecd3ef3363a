# Where `cmake --install` puts things (GNU layout), and the run paths that keep
# an installed tree working wherever it is moved: qelhost finds the runtime
# through $ORIGIN and its module by the module folder's path relative to bin/.
# An empty value, as a build folder configured before this rule holds, counts as unset.
if(NOT CMAKE_INSTALL_DOCDIR)
  set(CMAKE_INSTALL_DOCDIR share/doc/cdma-listeners CACHE PATH "Documentation (DOCDIR)" FORCE)
endif()
include(GNUInstallDirs)

# The plug-in folder. On Windows a module sits beside the host, which is where
# the system looks for the DLLs it loads.
if(WIN32)
  set(QEL_INSTALL_MODULEDIR ${CMAKE_INSTALL_BINDIR})
else()
  set(QEL_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/qelhost/modules)
endif()
set(QEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelhost)
set(QEL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qelhost)

# Relative paths from the folder of the installed qelhost, and from the module folder.
file(RELATIVE_PATH QEL_MODULEDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QEL_INSTALL_MODULEDIR})
file(RELATIVE_PATH qel_libdir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH qel_libdir_from_moduledir ${CMAKE_INSTALL_PREFIX}/${QEL_INSTALL_MODULEDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR})
string(REGEX REPLACE "/$" "" qel_libdir_from_moduledir "${qel_libdir_from_moduledir}")
set(QEL_INSTALL_RPATH_BIN "$ORIGIN/${qel_libdir_from_bindir}")
set(QEL_INSTALL_RPATH_MODULE "$ORIGIN/${qel_libdir_from_moduledir}")
