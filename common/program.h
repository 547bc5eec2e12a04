// The program's name and version, as messages, --version and the page show
// them.
#pragma once

#ifndef ATKRASTER_VERSION
#define ATKRASTER_VERSION "unknown"
#endif

constexpr const char* PROGRAM_NAME = "atkraster";
constexpr const char* PROGRAM_VERSION = ATKRASTER_VERSION;
