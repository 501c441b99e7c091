-- Who reaches which rows. A signed-in user owns the pharmacy account whose `auth_user_id` is
-- theirs, that account's branches and the rows of those branches. The product catalogue and the
-- active supplier offers are open to every signed-in user. Anonymous callers reach nothing.
--
-- The ownership tests live in security-definer functions of a schema the REST interface does not
-- expose: a policy that queried another protected table directly would run that table's
-- policies too, and policies that refer to each other recurse.

create schema if not exists app_private;
grant usage on schema app_private to authenticated;

-- The rows a user owns, as sets: a policy written as `column in (select ...)` runs the set once
-- per query, where a per-row test would run once for every row the query scans (a first pull
-- of a large branch reads tens of thousands of batches).
create function app_private.my_account_ids() returns setof uuid
language sql stable security definer
set search_path = ''
as $$
  select a.id from public.accounts a where a.auth_user_id = auth.uid();
$$;

create function app_private.my_branch_ids() returns setof uuid
language sql stable security definer
set search_path = ''
as $$
  select b.id from public.branches b
  join public.accounts a on a.id = b.account_id
  where a.auth_user_id = auth.uid();
$$;

create function app_private.my_batch_ids() returns setof uuid
language sql stable security definer
set search_path = ''
as $$
  select s.id from public.batches s
  join public.branches b on b.id = s.branch_id
  join public.accounts a on a.id = b.account_id
  where a.auth_user_id = auth.uid();
$$;

create function app_private.my_order_ids() returns setof uuid
language sql stable security definer
set search_path = ''
as $$
  select o.id from public.orders o
  join public.branches b on b.id = o.buyer_branch_id
  join public.accounts a on a.id = b.account_id
  where a.auth_user_id = auth.uid();
$$;

-- A supplier's name is shown with its offers and with the orders placed with it, so a supplier
-- account is readable by those who see one of its active offers or one of their orders with it.
create function app_private.is_visible_supplier(target_account_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.supplier_catalog c
    where c.supplier_id = target_account_id and c.status = 'active'
  ) or exists (
    select 1 from public.orders o
    join public.branches b on b.id = o.buyer_branch_id
    join public.accounts a on a.id = b.account_id
    where o.seller_id = target_account_id and a.auth_user_id = auth.uid()
  );
$$;

revoke all on all functions in schema app_private from public;
grant execute on all functions in schema app_private to authenticated;

-- Table privileges: row-level security decides the rows; these grants decide the operations
-- and, where a user may change only part of a row, the columns.
revoke all on all tables in schema public from anon, authenticated;
grant all on all tables in schema public to service_role;

grant select on public.accounts to authenticated;
grant insert (id, auth_user_id, name, type, email) on public.accounts to authenticated;
grant update (name, email) on public.accounts to authenticated;

grant select, insert, update, delete on
  public.branches, public.operators, public.batches, public.sales, public.sale_items,
  public.shifts, public.expenses
  to authenticated;

grant select, insert, update on public.products to authenticated;
grant select on public.orders, public.order_line_items to authenticated;
grant select on public.notifications to authenticated;
grant update (read) on public.notifications to authenticated;
grant select, insert, update, delete on public.supplier_catalog to authenticated;

alter table public.accounts enable row level security;
alter table public.branches enable row level security;
alter table public.operators enable row level security;
alter table public.products enable row level security;
alter table public.batches enable row level security;
alter table public.sales enable row level security;
alter table public.sale_items enable row level security;
alter table public.shifts enable row level security;
alter table public.expenses enable row level security;
alter table public.orders enable row level security;
alter table public.order_line_items enable row level security;
alter table public.notifications enable row level security;
alter table public.supplier_catalog enable row level security;

create policy accounts_read on public.accounts for select to authenticated
  using (auth_user_id = (select auth.uid()) or app_private.is_visible_supplier(id));
create policy accounts_create_own on public.accounts for insert to authenticated
  with check (auth_user_id = (select auth.uid()));
create policy accounts_update_own on public.accounts for update to authenticated
  using (auth_user_id = (select auth.uid()))
  with check (auth_user_id = (select auth.uid()));

create policy branches_own on public.branches for all to authenticated
  using (account_id in (select app_private.my_account_ids()))
  with check (account_id in (select app_private.my_account_ids()));

create policy operators_own on public.operators for all to authenticated
  using (branch_id in (select app_private.my_branch_ids()))
  with check (branch_id in (select app_private.my_branch_ids()));
create policy batches_own on public.batches for all to authenticated
  using (branch_id in (select app_private.my_branch_ids()))
  with check (branch_id in (select app_private.my_branch_ids()));
create policy sales_own on public.sales for all to authenticated
  using (branch_id in (select app_private.my_branch_ids()))
  with check (branch_id in (select app_private.my_branch_ids()));
create policy shifts_own on public.shifts for all to authenticated
  using (branch_id in (select app_private.my_branch_ids()))
  with check (branch_id in (select app_private.my_branch_ids()));
create policy expenses_own on public.expenses for all to authenticated
  using (branch_id in (select app_private.my_branch_ids()))
  with check (branch_id in (select app_private.my_branch_ids()));
create policy sale_items_own on public.sale_items for all to authenticated
  using (batch_id in (select app_private.my_batch_ids()))
  with check (batch_id in (select app_private.my_batch_ids()));

-- The catalogue is shared: every pharmacy's devices add and edit products in it.
create policy products_read on public.products for select to authenticated using (true);
create policy products_add on public.products for insert to authenticated with check (true);
create policy products_edit on public.products for update to authenticated
  using (true) with check (true);

create policy orders_read_own on public.orders for select to authenticated
  using (buyer_branch_id in (select app_private.my_branch_ids()));
create policy order_line_items_read_own on public.order_line_items for select to authenticated
  using (order_id in (select app_private.my_order_ids()));

create policy notifications_read_own on public.notifications for select to authenticated
  using (account_id in (select app_private.my_account_ids()));
create policy notifications_mark_own on public.notifications for update to authenticated
  using (account_id in (select app_private.my_account_ids()))
  with check (account_id in (select app_private.my_account_ids()));

create policy supplier_catalog_read_active on public.supplier_catalog for select
  to authenticated
  using (status = 'active' or supplier_id in (select app_private.my_account_ids()));
create policy supplier_catalog_manage_own on public.supplier_catalog for all to authenticated
  using (supplier_id in (select app_private.my_account_ids()))
  with check (supplier_id in (select app_private.my_account_ids()));
