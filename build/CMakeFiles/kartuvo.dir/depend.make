# Empty dependencies file for kartuvo.
# This may be replaced when dependencies are built.
