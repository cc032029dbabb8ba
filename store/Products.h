// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"

#include <QList>

// Statements run against the table Products: the products a packing line
// fills, one row each, keyed by the name. Limits the operator left unset are
// NULL (the legal table gives them).

int CreateProductsTable(CDbConnection* db);
// Every product, by name.
int SelectProducts(CDbConnection* db, QList<SProduct>* products);
// The product of that name; *found tells whether there is one.
int SelectProduct(CDbConnection* db, const QString& name, SProduct* product, bool* found);
// Stores the product: a new one when formerName is empty, else the one called
// formerName is replaced (renamed when the names differ). A name held by
// another product fails (SQLITE_CONSTRAINT). Readings keep the name they were
// taken under.
int SaveProduct(CDbConnection* db, const SProduct& product, const QString& formerName = QString());
// *removed: whether there was one to remove.
int DeleteProduct(CDbConnection* db, const QString& name, bool* removed = nullptr);
