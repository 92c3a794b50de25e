/// \file
/// rvResource: the project-resource library of an HMI system.
///
/// This umbrella header reaches the whole public surface: the object model and
/// interface ids, result codes and message texts, the ANSI code page, the
/// archive of catalogue files, the file helpers, the host interfaces, every
/// interface of the library, the concrete resource application and its
/// batches.
///
/// Example, taken from examples/start_and_translate.cpp (the README shows it
/// whole; the tests check that every line here is in it, in this order):
///
/// \code
/// #include <rvResource/rvResource.h>
///
///   // Once per process: register the resource service with the service manager.
///   if (rvf_InitializeResource() != 0) return 1;
///   NrvCore::IrvUnknown* unknown = nullptr;
///   void* object = nullptr;
///   if (rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
///                                           &unknown) != 0 ||
///       unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object) != 0) {
///     return 1;
///   }
///   auto* service = static_cast<NrvResource::IrvResourceService*>(object);
///
///   // One application per project; the caller owns it, the project is borrowed.
///   NrvCore::CrvFolderProject project(NrvCore::Utf8ToUtf16(argv[1]));
///   NrvResource::IrvResourceApplication* app = nullptr;
///   if (service->CreateApplicationForProject(&project, &app) != 0) return 1;
///   ...
///   app->SetCurrentLanguage(german);
///   ...
///   app->Release();  // releases every manager and dictionary; saves nothing
/// \endcode
#ifndef RVRESOURCE_RVRESOURCE_H_
#define RVRESOURCE_RVRESOURCE_H_

#include "rvResource/Application.h"
#include "rvResource/Archive.h"
#include "rvResource/Batch.h"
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
#include "rvResource/Version.h"
#include "rvResource/host/Image.h"
#include "rvResource/host/Project.h"
#include "rvResource/host/ServiceManager.h"

#endif  // RVRESOURCE_RVRESOURCE_H_
