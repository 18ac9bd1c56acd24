/*
 * Gives movie images their shared destructor and fixed class name, logging each call.
 */
#include "graphics/MovieImage.h"

#include "base/ExecLog.h"

CMovieImage::~CMovieImage() { AddExecLog("CMovieImage::~CMovieImage"); }

const char* CMovieImage::GetClassName() const
{
    AddExecLog("CMovieImage::GetClassName");
    return "CDIBMovie";
}
