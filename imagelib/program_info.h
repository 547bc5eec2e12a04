// What the program calls itself, shown in help, version and error lines.
#pragma once

#ifndef ATKRASTER_VERSION
#define ATKRASTER_VERSION "unknown"
#endif

constexpr const char* PROGRAM_NAME = "atkraster";
constexpr const char* PROGRAM_VERSION = ATKRASTER_VERSION;
constexpr const char* PROGRAM_SYNOPSIS = "[pbmfile]";
constexpr const char* DECODE_SYNOPSIS = "-d [atkfile]";
