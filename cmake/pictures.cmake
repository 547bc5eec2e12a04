# The picture libraries: which readers a build has, and what the core links.
# On Linux each format's own library, found where it is installed; a build
# without one names that format and says it cannot read it. On Windows the
# Windows Imaging Component reads them all. The page's module has none: the
# browser decodes pictures. PNG out needs zlib everywhere but in the page.
# Sets ATKRASTER_PICTURE_SOURCES, ATKRASTER_PICTURE_LIBRARIES and
# ATKRASTER_PICTURE_DEFINITIONS.
set(ATKRASTER_PICTURE_SOURCES)
set(ATKRASTER_PICTURE_LIBRARIES)
set(ATKRASTER_PICTURE_DEFINITIONS)
if(EMSCRIPTEN)
  return()
endif()

# A program linked statically takes each library's archive, and the
# archives they need in turn.
if(ATKRASTER_STATIC)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

find_package(ZLIB REQUIRED)
list(APPEND ATKRASTER_PICTURE_SOURCES pictures/png_writer.cc pictures/held_input.cc)
list(APPEND ATKRASTER_PICTURE_LIBRARIES ZLIB::ZLIB)

# Without pictures the program reads PBM images only, and starts sooner: the
# picture libraries are most of a static program's size.
option(ATKRASTER_PICTURES "Read pictures (PNG, JPEG, ...) through their libraries" ON)
if(NOT ATKRASTER_PICTURES)
  message(STATUS "Pictures: none read (ATKRASTER_PICTURES is OFF)")
  return()
endif()

if(WIN32)
  list(APPEND ATKRASTER_PICTURE_SOURCES pictures/wic_reader.cc)
  list(APPEND ATKRASTER_PICTURE_LIBRARIES windowscodecs ole32 oleaut32 uuid)
  list(APPEND ATKRASTER_PICTURE_DEFINITIONS ATKRASTER_WITH_WIC=1)
  return()
endif()

set(found_readers)
set(missing_readers)
# One reader: its name, whether its library was found, its source and what
# it links.
macro(picture_reader name found source)
  if(${found})
    list(APPEND ATKRASTER_PICTURE_SOURCES pictures/${source})
    list(APPEND ATKRASTER_PICTURE_LIBRARIES ${ARGN})
    string(TOUPPER ${name} upper)
    list(APPEND ATKRASTER_PICTURE_DEFINITIONS ATKRASTER_WITH_${upper}=1)
    list(APPEND found_readers ${name})
  else()
    list(APPEND missing_readers ${name})
  endif()
endmacro()

find_package(PNG QUIET)
picture_reader(png PNG_FOUND png_reader.cc PNG::PNG)
find_package(JPEG QUIET)
picture_reader(jpeg JPEG_FOUND jpeg_reader.cc JPEG::JPEG)
find_package(GIF QUIET)
picture_reader(gif GIF_FOUND gif_reader.cc GIF::GIF)

find_package(TIFF QUIET)
set(tiff_libraries TIFF::TIFF)
if(TIFF_FOUND AND ATKRASTER_STATIC)
  # The archives libtiff's own were built with, as its pkg-config file
  # lists them; those not installed were not used.
  foreach(name webp zstd lzma Lerc jbig jpeg deflate z)
    find_library(ATKRASTER_TIFF_NEEDS_${name} ${name})
    if(ATKRASTER_TIFF_NEEDS_${name})
      list(APPEND tiff_libraries ${ATKRASTER_TIFF_NEEDS_${name}})
    endif()
  endforeach()
  list(APPEND tiff_libraries m)
endif()
picture_reader(tiff TIFF_FOUND tiff_reader.cc ${tiff_libraries})

find_path(ATKRASTER_WEBP_INCLUDE webp/demux.h)
find_library(ATKRASTER_WEBP_LIBRARY webp)
find_library(ATKRASTER_WEBPDEMUX_LIBRARY webpdemux)
find_library(ATKRASTER_SHARPYUV_LIBRARY sharpyuv)
set(webp_found OFF)
if(ATKRASTER_WEBP_INCLUDE AND ATKRASTER_WEBP_LIBRARY AND ATKRASTER_WEBPDEMUX_LIBRARY)
  set(webp_found ON)
endif()
set(webp_libraries ${ATKRASTER_WEBPDEMUX_LIBRARY} ${ATKRASTER_WEBP_LIBRARY})
if(ATKRASTER_SHARPYUV_LIBRARY)
  list(APPEND webp_libraries ${ATKRASTER_SHARPYUV_LIBRARY})
endif()
picture_reader(webp webp_found webp_reader.cc ${webp_libraries})

find_path(ATKRASTER_STB_INCLUDE stb/stb_image.h)
set(stb_found OFF)
if(ATKRASTER_STB_INCLUDE)
  set(stb_found ON)
endif()
picture_reader(bmp stb_found bmp_reader.cc)

string(REPLACE ";" ", " found_list "${found_readers}")
string(REPLACE ";" ", " missing_list "${missing_readers}")
if(missing_readers)
  message(STATUS "Pictures: reads ${found_list}; not ${missing_list}, whose libraries were not "
    "found (README, Quick start, lists them)")
else()
  message(STATUS "Pictures: reads ${found_list}")
endif()
