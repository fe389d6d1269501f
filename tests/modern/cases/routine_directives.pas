unit Directives;
interface
procedure A(x: Integer); overload; stdcall;
function B: Integer; cdecl; external 'c' name 'b';
procedure C; deprecated 'use D';
implementation
procedure A(x: Integer); overload; stdcall;
begin
end;
procedure Later; forward;
procedure Later;
begin end;
function Inl: Integer; inline;
begin Result := 1; end;
end.
