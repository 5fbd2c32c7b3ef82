// The program of a target that only builds the precompiled header its tests share.
int main()
{
    return 0;
}
