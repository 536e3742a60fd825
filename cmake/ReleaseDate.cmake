# The release date of this version, written here and nowhere else: the metainfo, the
# Debian changelog and the manual pages take it from here. It is a fact about the
# release, so neither the build's time nor SOURCE_DATE_EPOCH (which sets only the files'
# times) nor the enclosing repository moves it when the same source is built again.
set(KURSWANDLER_RELEASE_DATE 2026-12-19)

# The changelog's form of it, midnight UTC: "Sat, 19 Dec 2026 00:00:00 +0000".
if(NOT KURSWANDLER_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "KURSWANDLER_RELEASE_DATE is not YYYY-MM-DD: ${KURSWANDLER_RELEASE_DATE}")
endif()
set(releaseYear ${CMAKE_MATCH_1})
set(releaseDayText ${CMAKE_MATCH_3})
# Without leading zeros, which math(EXPR) would not take as decimal.
string(REGEX REPLACE "^0" "" releaseMonth "${CMAKE_MATCH_2}")
string(REGEX REPLACE "^0" "" releaseDay "${releaseDayText}")
# Days since 1970-01-01 of a date in the proleptic Gregorian calendar, counted from a
# year that starts in March (H. Hinnant's days_from_civil); 1970-01-01 was a Thursday.
if(releaseMonth LESS_EQUAL 2)
  math(EXPR yearFromMarch "${releaseYear} - 1")
  math(EXPR monthFromMarch "${releaseMonth} + 9")
else()
  set(yearFromMarch ${releaseYear})
  math(EXPR monthFromMarch "${releaseMonth} - 3")
endif()
math(EXPR releaseDays "${yearFromMarch} * 365 + ${yearFromMarch} / 4 - ${yearFromMarch} / 100 + ${yearFromMarch} / 400 \
  + (153 * ${monthFromMarch} + 2) / 5 + ${releaseDay} - 1 - 719468")
math(EXPR weekday "(${releaseDays} + 4) % 7")
set(weekdayNames Sun Mon Tue Wed Thu Fri Sat)
list(GET weekdayNames ${weekday} weekdayName)
math(EXPR monthIndex "${releaseMonth} - 1")
set(monthNames Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET monthNames ${monthIndex} monthName)
set(KURSWANDLER_RELEASE_DATE_RFC2822 "${weekdayName}, ${releaseDayText} ${monthName} ${releaseYear} 00:00:00 +0000")
