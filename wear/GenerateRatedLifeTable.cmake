# Writes the rated-life table as C++ from the CSV file, at build time:
#   cmake -DCSV=rated-shutter-life.csv -DOUT=RatedLifeTable.cpp -P GenerateRatedLifeTable.cmake
# Runs with the host's CMake, so the cross builds get the same table. Columns are
# found by their header names; a malformed row stops the build, naming the line.

cmake_minimum_required(VERSION 3.25)

if(NOT CSV OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DCSV=FILE -DOUT=FILE -P GenerateRatedLifeTable.cmake")
endif()

set(_wanted maker model rated_actuations source_kind source_url)
set(_kinds maker press-quoting-maker review retailer)
# The largest count a reading can carry, and so the largest rating worth keeping.
set(_max_actuations 4294967295)

file(READ "${CSV}" _text)
string(REPLACE "\r\n" "\n" _text "${_text}")

# Stops the build. The reason is said on one line first: the error's own text is wrapped.
function(_refuse text)
  message(NOTICE "${text}")
  message(FATAL_ERROR "The rated-life table was not written.")
endfunction()

# Splits one line into _field_0 .. _field_{_count-1}. Fields are kept in separate
# variables: notes hold semicolons, which a CMake list would split on.
function(_split_csv_line line number)
  set(_rest "${line}")
  set(_n 0)
  while(TRUE)
    if(_rest MATCHES "^\"(([^\"]|\"\")*)\"(,|$)")
      string(REPLACE "\"\"" "\"" _value "${CMAKE_MATCH_1}")
    elseif(_rest MATCHES "^([^,\"]*)(,|$)")
      set(_value "${CMAKE_MATCH_1}")
    else()
      _refuse("${CSV}:${number}: a quote out of place, or a field that runs past the line")
    endif()
    set(_matched "${CMAKE_MATCH_0}")
    string(LENGTH "${_matched}" _taken)
    string(SUBSTRING "${_rest}" ${_taken} -1 _rest)
    set(_field_${_n} "${_value}" PARENT_SCOPE)
    math(EXPR _n "${_n} + 1")
    if(NOT _matched MATCHES ",$")
      break()
    endif()
  endwhile()
  set(_count ${_n} PARENT_SCOPE)
endfunction()

function(_cxx_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

set(_rows "")
set(_line_number 0)
set(_header_seen FALSE)
string(LENGTH "${_text}" _length)
set(_at 0)
while(_at LESS _length)
  string(SUBSTRING "${_text}" ${_at} -1 _tail)
  string(FIND "${_tail}" "\n" _end)
  if(_end EQUAL -1)
    set(_line "${_tail}")
    set(_at ${_length})
  else()
    string(SUBSTRING "${_tail}" 0 ${_end} _line)
    math(EXPR _at "${_at} + ${_end} + 1")
  endif()
  math(EXPR _line_number "${_line_number} + 1")
  if(_line STREQUAL "")
    continue()
  endif()

  _split_csv_line("${_line}" ${_line_number})
  if(NOT _header_seen)
    set(_header_seen TRUE)
    set(_columns ${_count})
    # Optional: "no" marks a body without a mechanical shutter, which has no rating.
    set(_column_mechanical_shutter -1)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE ${_last})
      if(_field_${_i} STREQUAL "mechanical_shutter")
        set(_column_mechanical_shutter ${_i})
      endif()
    endforeach()
    foreach(_name IN LISTS _wanted)
      set(_column_${_name} -1)
      math(EXPR _last "${_count} - 1")
      foreach(_i RANGE ${_last})
        if(_field_${_i} STREQUAL _name)
          set(_column_${_name} ${_i})
        endif()
      endforeach()
      if(_column_${_name} EQUAL -1)
        _refuse("${CSV}:1: no column '${_name}'")
      endif()
    endforeach()
    continue()
  endif()

  if(NOT _count EQUAL _columns)
    _refuse("${CSV}:${_line_number}: ${_count} fields where the header has ${_columns}")
  endif()
  foreach(_name IN LISTS _wanted)
    set(_${_name} "${_field_${_column_${_name}}}")
  endforeach()

  if(_maker STREQUAL "" OR _model STREQUAL "")
    _refuse("${CSV}:${_line_number}: a row needs its maker and model")
  endif()
  set(_mechanical "yes")
  if(NOT _column_mechanical_shutter EQUAL -1)
    set(_mechanical "${_field_${_column_mechanical_shutter}}")
  endif()
  if(NOT _mechanical STREQUAL "yes" AND NOT _mechanical STREQUAL "no")
    _refuse("${CSV}:${_line_number}: mechanical_shutter '${_mechanical}' is neither yes nor no")
  endif()
  if(_mechanical STREQUAL "no")
    if(NOT _rated_actuations STREQUAL "")
      _refuse("${CSV}:${_line_number}: a body without a mechanical shutter has no rated_actuations")
    endif()
    set(_rated_actuations 0)
  elseif(NOT _rated_actuations MATCHES "^[1-9][0-9]*$")
    _refuse("${CSV}:${_line_number}: rated_actuations '${_rated_actuations}' is not a whole number above 0")
  endif()
  string(LENGTH "${_rated_actuations}" _digits)
  if(_digits GREATER 10 OR (_digits EQUAL 10 AND _rated_actuations STRGREATER _max_actuations))
    _refuse("${CSV}:${_line_number}: rated_actuations '${_rated_actuations}' is above ${_max_actuations}")
  endif()
  if(NOT _source_kind IN_LIST _kinds)
    string(JOIN ", " _kind_names ${_kinds})
    _refuse("${CSV}:${_line_number}: source_kind '${_source_kind}' is none of: ${_kind_names}")
  endif()
  if(NOT _source_url MATCHES "^https?://[^ \t]+$")
    _refuse("${CSV}:${_line_number}: source_url '${_source_url}' is not an http or https address")
  endif()

  _cxx_string("${_maker}" _maker_cxx)
  _cxx_string("${_model}" _model_cxx)
  _cxx_string("${_source_kind}" _kind_cxx)
  _cxx_string("${_source_url}" _url_cxx)
  set(_has_shutter true)
  if(_mechanical STREQUAL "no")
    set(_has_shutter false)
  endif()
  string(APPEND _rows "    {${_maker_cxx}, ${_model_cxx}, ${_rated_actuations}u, ${_kind_cxx},\n     ${_url_cxx}, ${_has_shutter}},\n")
endwhile()

if(_rows STREQUAL "")
  _refuse("${CSV}: no rows")
endif()

get_filename_component(_csv_name "${CSV}" NAME)
set(_source "// Written at build time from ${_csv_name}; edit that file, not this one.

#include \"wear/RatedLife.h\"

#include <array>

namespace frametick::wear {
namespace {

constexpr std::array kRows{std::to_array<RatedLife>({
${_rows}})};

}  // namespace

std::span<const RatedLife> ratedLifeTable() { return kRows; }

}  // namespace frametick::wear
")
file(WRITE "${OUT}" "${_source}")
