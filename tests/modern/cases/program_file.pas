program Hello(input, output);
{$APPTYPE CONSOLE}
uses SysUtils;
var Name: string;
begin
ReadLn(Name); WriteLn('Hello, ', Name);
end.
