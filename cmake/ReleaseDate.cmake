# The release date that the metainfo and the Debian changelog carry: the build's
# SOURCE_DATE_EPOCH, else the last commit's date, else today. A date taken from the source
# rather than the clock keeps two builds of one commit byte-identical.

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commitTime
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE gitResult)
    if(gitResult EQUAL 0 AND commitTime MATCHES "^[0-9]+$")
      # string(TIMESTAMP) reads it; it stays set for this configure run only.
      set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
    endif()
  endif()
endif()
string(TIMESTAMP KURSWANDLER_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KURSWANDLER_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
