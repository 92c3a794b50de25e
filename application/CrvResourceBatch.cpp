/*
 * Ties a batch on a resource application to this object's lifetime: the constructor begins it,
 * Commit() ends it, and destruction without a Commit() drops it.
 */
#include "rvResource/Batch.h"

#include "application/ApplicationContext.h"
#include "rvResource/ResourceApplication.h"
#include "rvResource/ResultCodes.h"

using NrvResource::internal::ApplicationContext;

CrvResourceBatch::CrvResourceBatch(NrvResource::IrvResourceApplication* application)
    : m_application(dynamic_cast<CrvResourceApplication*>(application)) {
  if (m_application != nullptr &&
      !ApplicationContext::ContextOf(*m_application).BeginBatch()) {
    // A refused BeginBatch() leaves the object closed, so the destructor drops no batch it did not
    // begin.
    m_application = nullptr;
  }
}

CrvResourceBatch::~CrvResourceBatch() {
  if (m_application != nullptr) ApplicationContext::ContextOf(*m_application).DropBatch();
}

bool CrvResourceBatch::IsOpen() const { return m_application != nullptr; }

int32_t CrvResourceBatch::Commit() {
  if (m_application == nullptr) return RES_E_INVALID_ARG;
  CrvResourceApplication* application = m_application;
  // Cleared first, so the destructor drops nothing after a commit, even a failed one.
  m_application = nullptr;
  return ApplicationContext::ContextOf(*application).CommitBatch();
}
