// tolvarPackage.cpp -- (to be written)
