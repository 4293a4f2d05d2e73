#pragma once
// libpq's declarations for Pq.cpp, the one file that calls libpq. Where the build
// loads libpq at run time (FRAMETICK_LIBPQ_AT_RUN_TIME, Linux), each function named
// here is a pointer filled from libpq.so.5 when the first server history connects: a
// run without one never loads libpq and the twenty libraries it needs (TLS,
// Kerberos, LDAP) nor runs their initialisers. A function Pq.cpp starts to call is
// added to FRAMETICK_LIBPQ_FUNCTIONS and to the names below, or the link fails.

#include <libpq-fe.h>

#ifdef FRAMETICK_LIBPQ_AT_RUN_TIME

#define FRAMETICK_LIBPQ_FUNCTIONS(X)                                                                   \
    X(PQclear) X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse) X(PQconsumeInput) X(PQdb)     \
    X(PQerrorMessage) X(PQfinish) X(PQflush) X(PQfreemem) X(PQgetResult)                               \
    X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQhost) X(PQisBusy) X(PQntuples) X(PQport)           \
    X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus) X(PQsendQueryParams)               \
    X(PQsetClientEncoding) X(PQsetNoticeReceiver) X(PQsetnonblocking) X(PQsocket) X(PQsslInUse)        \
    X(PQstatus)

namespace frametick::history::pq {

struct LoadedLibpq {
#define FRAMETICK_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    FRAMETICK_LIBPQ_FUNCTIONS(FRAMETICK_LIBPQ_POINTER)
#undef FRAMETICK_LIBPQ_POINTER
};

// libpq, loaded at the first call (once, whatever the thread); throws pq::Error
// saying why where it cannot be loaded.
const LoadedLibpq& libpq();

}  // namespace frametick::history::pq

#ifndef FRAMETICK_LIBPQ_LOADER
#define PQclear (::frametick::history::pq::libpq().PQclear)
#define PQconnectdbParams (::frametick::history::pq::libpq().PQconnectdbParams)
#define PQconninfoFree (::frametick::history::pq::libpq().PQconninfoFree)
#define PQconninfoParse (::frametick::history::pq::libpq().PQconninfoParse)
#define PQconsumeInput (::frametick::history::pq::libpq().PQconsumeInput)
#define PQdb (::frametick::history::pq::libpq().PQdb)
#define PQerrorMessage (::frametick::history::pq::libpq().PQerrorMessage)
#define PQfinish (::frametick::history::pq::libpq().PQfinish)
#define PQflush (::frametick::history::pq::libpq().PQflush)
#define PQfreemem (::frametick::history::pq::libpq().PQfreemem)
#define PQgetResult (::frametick::history::pq::libpq().PQgetResult)
#define PQgetisnull (::frametick::history::pq::libpq().PQgetisnull)
#define PQgetlength (::frametick::history::pq::libpq().PQgetlength)
#define PQgetvalue (::frametick::history::pq::libpq().PQgetvalue)
#define PQhost (::frametick::history::pq::libpq().PQhost)
#define PQisBusy (::frametick::history::pq::libpq().PQisBusy)
#define PQntuples (::frametick::history::pq::libpq().PQntuples)
#define PQport (::frametick::history::pq::libpq().PQport)
#define PQresultErrorField (::frametick::history::pq::libpq().PQresultErrorField)
#define PQresultErrorMessage (::frametick::history::pq::libpq().PQresultErrorMessage)
#define PQresultStatus (::frametick::history::pq::libpq().PQresultStatus)
#define PQsendQueryParams (::frametick::history::pq::libpq().PQsendQueryParams)
#define PQsetClientEncoding (::frametick::history::pq::libpq().PQsetClientEncoding)
#define PQsetNoticeReceiver (::frametick::history::pq::libpq().PQsetNoticeReceiver)
#define PQsetnonblocking (::frametick::history::pq::libpq().PQsetnonblocking)
#define PQsocket (::frametick::history::pq::libpq().PQsocket)
#define PQsslInUse (::frametick::history::pq::libpq().PQsslInUse)
#define PQstatus (::frametick::history::pq::libpq().PQstatus)
#endif

#endif
