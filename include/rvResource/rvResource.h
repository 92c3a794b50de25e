/// \file
/// rvResource: the project-resource library of an HMI system.
///
/// This umbrella header reaches the whole public surface: the object model and
/// interface ids, result codes and message texts, the ANSI code page, the
/// archive of catalogue files, the file helpers, the host interfaces, every
/// interface of the library and the concrete resource application.
///
/// Example:
///
/// \code
/// #include <rvResource/rvResource.h>
///
/// rvf_InitializeResource();
/// NrvCore::IrvUnknown* unknown = nullptr;
/// rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
///                                     &unknown);
/// auto* service = static_cast<NrvResource::IrvResourceService*>(unknown);
/// NrvCore::CrvFolderProject project(u"/srv/hmi/plant1/");
/// NrvResource::IrvResourceApplication* app = nullptr;
/// service->CreateApplicationForProject(&project, &app);
/// ...
/// app->Release();
/// \endcode
#ifndef RVRESOURCE_RVRESOURCE_H_
#define RVRESOURCE_RVRESOURCE_H_

#include "rvResource/Application.h"
#include "rvResource/Archive.h"
#include "rvResource/CodePage.h"
#include "rvResource/ErrorMessage.h"
#include "rvResource/Export.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Images.h"
#include "rvResource/Language.h"
#include "rvResource/ResourceApplication.h"
#include "rvResource/ResourceFiles.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/Strings.h"
#include "rvResource/TextConversion.h"
#include "rvResource/Unknown.h"
#include "rvResource/host/Image.h"
#include "rvResource/host/Project.h"
#include "rvResource/host/ServiceManager.h"

#endif  // RVRESOURCE_RVRESOURCE_H_
