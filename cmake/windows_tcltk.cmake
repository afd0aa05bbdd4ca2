# Tcl and Tk for the Windows program, as scripts/build-windows builds them for MinGW-w64:
# static libraries under CHAZHAO_MINGW_PREFIX, their script libraries packed into one archive
# that is linked into chazhao.exe. Defines the same target name as the Linux branch
# (PkgConfig::TCLTK) so the rest of the build does not care which one it gets.
set(prefix ${CHAZHAO_MINGW_PREFIX})
find_library(CHAZHAO_TCL_LIBRARY NAMES tcl86ts tcl86s tcl86t tcl86 REQUIRED NO_DEFAULT_PATH
             PATHS ${prefix}/lib)
find_library(CHAZHAO_TK_LIBRARY NAMES tk86ts tk86s tk86t tk86 REQUIRED NO_DEFAULT_PATH
             PATHS ${prefix}/lib)
find_package(ZLIB REQUIRED)
add_library(PkgConfig::TCLTK INTERFACE IMPORTED)
target_include_directories(PkgConfig::TCLTK INTERFACE ${prefix}/include)
target_compile_definitions(PkgConfig::TCLTK INTERFACE STATIC_BUILD)
target_link_libraries(PkgConfig::TCLTK INTERFACE
  ${CHAZHAO_TK_LIBRARY} ${CHAZHAO_TCL_LIBRARY}
  # A static Tk still calls Tcl_InitStubs, which lives in the stub library.
  ${prefix}/lib/libtclstub86.a ZLIB::ZLIB
  netapi32 userenv ws2_32 gdi32 comdlg32 imm32 comctl32 shell32 uuid ole32 oleaut32 winspool
  user32 advapi32 kernel32)

# tcl8.6/ and tk8.6/ from the prefix, in a fixed order with fixed owners and times so the same
# libraries give the same bytes. The time zone data stays out: the program formats times in
# C++, never with Tcl's clock.
set(CHAZHAO_SCRIPT_ARCHIVE ${CMAKE_BINARY_DIR}/script_library.tar)
add_custom_command(
  OUTPUT ${CHAZHAO_SCRIPT_ARCHIVE}
  COMMAND tar --format=ustar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0
          --exclude=tcl8.6/tzdata -C ${prefix}/lib -cf ${CHAZHAO_SCRIPT_ARCHIVE} tcl8.6 tk8.6
  DEPENDS ${prefix}/versions.txt
  COMMENT "Packing the Tcl and Tk script libraries")
add_custom_target(chazhao_script_archive DEPENDS ${CHAZHAO_SCRIPT_ARCHIVE})

# The window library: the archive goes into win32_embedded_archive.cpp, and the program's
# call to Tcl_Init first puts the embedded libraries in place (win32_script_library.cpp).
function(chazhao_windows_window_library target)
  add_dependencies(${target} chazhao_script_archive)
  set(archive_source ${CMAKE_CURRENT_SOURCE_DIR}/win32_embedded_archive.cpp)
  set_source_files_properties(${archive_source} PROPERTIES
    COMPILE_DEFINITIONS CHAZHAO_SCRIPT_ARCHIVE=${CHAZHAO_SCRIPT_ARCHIVE}
    OBJECT_DEPENDS ${CHAZHAO_SCRIPT_ARCHIVE})
  target_link_options(${target} INTERFACE -Wl,--wrap=Tcl_Init)
endfunction()

# A Windows program of ours: its resources (icon, manifest, version; for the window also the
# cursors that a static Tk takes from the program) and, for the window, the GUI subsystem.
function(chazhao_windows_program target rc_file)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/win/${rc_file})
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/win/${rc_file} APPEND PROPERTY INCLUDE_DIRECTORIES
    ${PROJECT_SOURCE_DIR}/win ${CHAZHAO_MINGW_PREFIX}/share/tk-rc ${CHAZHAO_GENERATED})
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/win/${rc_file} APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/win/chazhao.ico ${PROJECT_SOURCE_DIR}/win/chazhao.manifest
    ${PROJECT_SOURCE_DIR}/win/version.rc2 ${CHAZHAO_GENERATED}/chazhao_version.h)
endfunction()
