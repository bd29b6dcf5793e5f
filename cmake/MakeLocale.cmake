# cmake -DLOCALE=de_DE -DCHARMAP=UTF-8 -DLOCALE_DIR=<dir> -DMESSAGES=<libc.mo> -P MakeLocale.cmake
# Makes the locale LOCALE.CHARMAP into LOCALE_DIR, where a test run finds it
# through LOCPATH, so that no system folder is touched. It fails when the C
# library's messages in that language (MESSAGES) are missing: the run would
# then show the English texts and prove nothing.
foreach(variable LOCALE CHARMAP LOCALE_DIR MESSAGES)
  if(NOT ${variable})
    message(FATAL_ERROR "MakeLocale.cmake: ${variable} is not given")
  endif()
endforeach()
if(NOT EXISTS ${MESSAGES})
  message(FATAL_ERROR "${MESSAGES} is missing: install Debian's libc-l10n (make test does)")
endif()
find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF OR NOT EXISTS /usr/share/i18n/locales/${LOCALE})
  message(FATAL_ERROR "localedef or the sources of ${LOCALE} are missing: install Debian's "
                      "locales (make test does)")
endif()
file(MAKE_DIRECTORY ${LOCALE_DIR})
set(made ${LOCALE_DIR}/${LOCALE}.${CHARMAP})
execute_process(COMMAND ${LOCALEDEF} -i ${LOCALE} -f ${CHARMAP} ${made}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
# 1: made, with warnings.
if(NOT (result EQUAL 0 OR result EQUAL 1) OR NOT EXISTS ${made}/LC_CTYPE)
  message(FATAL_ERROR "localedef could not make ${made} (${result}): ${errors}")
endif()
