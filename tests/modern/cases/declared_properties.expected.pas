type
  tcls = class
    private
      fvalue: Integer;
      function getitem(key: Integer; const name: string): Integer;
    published
      property value: Integer read FValue write FValue;
      property item[key: Integer; const name: string]: Integer read GetItem;
      class property count: Integer read FValue;
  end;
begin
end.
