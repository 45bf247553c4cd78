/*
 * Creates the database file on construction and hands out Params() for further connections to it.
 */
#pragma once
// A fresh embedded database in a temporary folder.
#include <memory>
#include <string>

#include "TestEnv.h"
#include "db/fb/FbConnection.h"

struct FbTestDb {
    ScopedTempDir dir;
    std::string path = dir / "test.fdb";
    // Declared after dir, so it closes before the folder goes.
    std::unique_ptr<TFbConnection> conn;

    FbTestDb() { conn = TFbConnection::Create(Params()); }
    TFbConnectParams Params() const {
        TFbConnectParams p;
        p.Path = path;
        p.User = "SYSDBA";
        p.Password = "masterkey";
        return p;
    }
};
