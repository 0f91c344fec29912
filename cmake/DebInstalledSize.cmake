# Run by CPack once the .deb is made (CPACK_POST_BUILD_SCRIPTS): sets its Installed-Size as
# dpkg-gencontrol counts it, a link as a link rather than as the file it points to.
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND ${CPACK_VONKEL_SET_INSTALLED_SIZE} ${package}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not set the Installed-Size of ${package}")
    endif()
  endif()
endforeach()
