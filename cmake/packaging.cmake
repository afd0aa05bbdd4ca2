# What `cpack -G DEB` puts into the Debian package (scripts/package runs it): the two
# programs, the menu entry and its launcher, the icon, the AppStream metadata, the manual
# pages, the copyright and the changelog. The Windows zip is made by scripts/package alone.
include(GNUInstallDirs)
# Installing builds nothing first: scripts/package builds only what the package holds, not
# the tests and benchmarks of the same build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CHAZHAO_RELEASE_DATE 2026-12-16 CACHE STRING "Date of this version's release (YYYY-MM-DD)")
# The project has no mailing address of its own: the package names whoever makes it, as the
# Debian tools do (DEBFULLNAME and DEBEMAIL), else the author of the commit it is made from,
# who answers for those sources. -DCHAZHAO_PACKAGE_MAINTAINER="Name <address>" says otherwise.
set(CHAZHAO_PACKAGE_MAINTAINER "" CACHE STRING "The package's maintainer, Name <address> (empty: found)")
set(CHAZHAO_MAINTAINER_LINE "${CHAZHAO_PACKAGE_MAINTAINER}")
if(CHAZHAO_MAINTAINER_LINE STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL ""
   AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(CHAZHAO_MAINTAINER_LINE "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
if(CHAZHAO_MAINTAINER_LINE STREQUAL "")
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 "--format=%an <%ae>"
                  OUTPUT_VARIABLE CHAZHAO_MAINTAINER_LINE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
if(CHAZHAO_MAINTAINER_LINE STREQUAL "")
  message(WARNING "The Debian package has no maintainer: set DEBFULLNAME and DEBEMAIL, or "
                  "-DCHAZHAO_PACKAGE_MAINTAINER=\"Name <address>\"")
endif()
# The AppStream id: the project owns no domain, and an id under one it does not own would
# claim another's name. A label with an underscore can be no registered domain name, so
# this id is the project's own without claiming anybody's domain.
set(CHAZHAO_APPSTREAM_ID org._chazhao.chazhao)
set(linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(staged ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged})

# Dates inside the package come from the release date, not from the moment of the build.
execute_process(COMMAND date -u -d "${CHAZHAO_RELEASE_DATE}" +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d "${CHAZHAO_RELEASE_DATE}"
                OUTPUT_VARIABLE CHAZHAO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
# Both manual pages carry the date as help2man writes it for chazhao-cli(1): month and year.
execute_process(COMMAND env LC_ALL=C date -u -d @${release_epoch} "+%B %Y"
                OUTPUT_VARIABLE CHAZHAO_MANUAL_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
# The Chinese pages carry it as help2man writes it in zh_CN: year and month ("%Y %B").
execute_process(COMMAND env LC_ALL=C date -u -d @${release_epoch} "+%Y;%m"
                OUTPUT_VARIABLE year_month OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
list(GET year_month 0 year)
list(GET year_month 1 month)
math(EXPR month_index "${month} - 1")
set(chinese_months 一月 二月 三月 四月 五月 六月 七月 八月 九月 十月 十一月 十二月)
list(GET chinese_months ${month_index} chinese_month)
set(CHAZHAO_MANUAL_DATE_ZH_CN "${year} ${chinese_month}")
file(MAKE_DIRECTORY ${staged}/zh_CN)
configure_file(${linux}/chazhao.metainfo.xml.in ${staged}/${CHAZHAO_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${linux}/chazhao.1.in ${staged}/chazhao.1 @ONLY)
configure_file(${linux}/chazhao.zh_CN.1.in ${staged}/zh_CN/chazhao.1 @ONLY)
configure_file(${linux}/changelog.in ${staged}/changelog @ONLY)

# chazhao-cli's manual pages are made from its own --help and --version, so the two agree:
# the English one in the C locale, the Chinese one in zh_CN.UTF-8, where the companion's help
# and help2man's section names are Chinese. That locale is compiled here from the definitions
# of the locales package, so the machine needs no Chinese locale of its own.
find_program(CHAZHAO_HELP2MAN help2man REQUIRED)
find_program(CHAZHAO_GZIP gzip REQUIRED)
find_program(CHAZHAO_LOCALEDEF localedef REQUIRED)
set(chinese_locale ${staged}/locale/zh_CN.UTF-8)
add_custom_command(
  OUTPUT ${chinese_locale}/LC_MESSAGES/SYS_LC_MESSAGES
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/locale
  COMMAND ${CHAZHAO_LOCALEDEF} -i zh_CN -f UTF-8 ${chinese_locale}
  COMMENT "Compiling the zh_CN.UTF-8 locale for the Chinese manual page")
set(manuals ${staged}/chazhao.1.gz ${staged}/chazhao-cli.1.gz ${staged}/zh_CN/chazhao.1.gz
            ${staged}/zh_CN/chazhao-cli.1.gz ${staged}/changelog.gz)
add_custom_command(
  OUTPUT ${staged}/chazhao-cli.1
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch}
          ${CHAZHAO_HELP2MAN} --locale=C.UTF-8 --no-info --section=1
          --include=${linux}/chazhao-cli.h2m --output=${staged}/chazhao-cli.1 $<TARGET_FILE:chazhao-cli>
  DEPENDS chazhao-cli ${linux}/chazhao-cli.h2m
  COMMENT "Making the manual page of chazhao-cli from its --help")
add_custom_command(
  OUTPUT ${staged}/zh_CN/chazhao-cli.1
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch} LOCPATH=${staged}/locale
          ${CHAZHAO_HELP2MAN} --locale=zh_CN.UTF-8 --no-info --section=1
          --include=${linux}/chazhao-cli.zh_CN.h2m --output=${staged}/zh_CN/chazhao-cli.1
          $<TARGET_FILE:chazhao-cli>
  DEPENDS chazhao-cli ${linux}/chazhao-cli.zh_CN.h2m ${chinese_locale}/LC_MESSAGES/SYS_LC_MESSAGES
  COMMENT "Making the Chinese manual page of chazhao-cli from its --help")
foreach(name chazhao.1 chazhao-cli.1 zh_CN/chazhao.1 zh_CN/chazhao-cli.1 changelog)
  add_custom_command(
    OUTPUT ${staged}/${name}.gz
    COMMAND ${CHAZHAO_GZIP} -9 -n -c ${staged}/${name} > ${staged}/${name}.gz
    DEPENDS ${staged}/${name})
endforeach()
add_custom_target(package_files ALL DEPENDS ${manuals})

install(TARGETS chazhao chazhao-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${linux}/chazhao-launcher DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/chazhao)
install(FILES ${linux}/chazhao.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${CHAZHAO_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/chazhao-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME chazhao.png)
endforeach()
install(FILES ${staged}/chazhao.1.gz ${staged}/chazhao-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged}/zh_CN/chazhao.1.gz ${staged}/zh_CN/chazhao-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
install(FILES ${linux}/copyright ${staged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME chazhao)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CHAZHAO_MAINTAINER_LINE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file finder with a Chinese interface")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "文件查找 builds an index of every folder and file name on the ticked drives and
keeps it in one file. It then finds folders, files, pictures, videos,
documents, spreadsheets, executables and archives by a part of their name,
files by their extension, and text inside .docx paragraphs and .xlsx cells.
A click on a result opens it with the desktop's default program.

The window is made with Tk; chazhao-cli runs the same searches from a shell.")
set(CPACK_PACKAGE_FILE_NAME chazhao_${PROJECT_VERSION}_amd64)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; the program that opens a result
# and a font that draws the Chinese captions are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_GENERATOR DEB)
include(CPack)
