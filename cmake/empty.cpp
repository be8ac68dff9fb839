// Stands in for a layer whose first module has not landed yet.
