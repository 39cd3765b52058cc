# The Debian package of everything `cmake --install` puts in place (`make package`): CPack's DEB
# generator, with the dependencies read from the programs (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlewick)
set(CPACK_PACKAGE_VENDOR Orvellan)
set(CPACK_PACKAGE_CONTACT "Orvellan <brindlewick@orvellan.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch folders for changes and keep a second folder in step")
# Lines of at most 79 characters: CPack indents each by one.
set(CPACK_PACKAGE_DESCRIPTION
  "Brindlewick checks the files of a watched folder against a saved baseline and
marks each new, changed, deleted or unchanged; it groups files with identical
contents, writes HTML reports and brings a target folder in step: new and
changed files are copied, renamed ones moved, and deleted or replaced files go
to the trash or a versions folder.

This package holds the desktop program (brindlewick), the same engine on the
command line (brindlewick-cli) and a systemd user unit that keeps a project
watched (brindlewick-watch@.service).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvellan.example/brindlewick/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The folders the package makes, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
