// The image library: descriptors, operations, DIB conversions and files.
#pragma once

#include "idrava_dib.h"        // for ConvertDIBToCPict, ConvertCPictToDIB
#include "idrava_file.h"       // for LookImageInfo, LoadImageFileProc, SaveImageFileProc, MTIFF*
#include "idrava_image.h"      // for InitCPictInfo, copies, cut-outs, depth conversions
#include "idrava_result.h"     // for IdravaResult
#include "idrava_transform.h"  // for scaling, rotation, skew, noise reduction
